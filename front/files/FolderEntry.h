// SPDX-License-Identifier: GPL-3.0-or-later
// Which entry of a folder a name leads to, where the folder may find a name
// under another case (FAT, exFAT, NTFS, a case-folding ext4 folder): the
// entry spelled so if the folder lists one, else the one entry spelled the
// same but for case. Two spellings are one file when they lead to one entry;
// file numbers cannot tell, as FUSE gives each spelling a number of its own.
#ifndef FOLDERENTRY_H
#define FOLDERENTRY_H

#include <optional>
#include <string>
#include <vector>

// Whether two UTF-8 names are the same but for case, letter by letter (as
// FAT's and NTFS's tables of capitals compare them); bytes that are not
// UTF-8 compare as they are.
bool equalIgnoringCase(const std::string &one, const std::string &other);

// The entry of listing that name leads to: name itself when listed, else the
// only entry equal to it but for case; nothing when there is none, or more
// than one (a folder that tells case apart).
std::optional<std::string> entryNamed(const std::string &name,
                                      const std::vector<std::string> &listing);

#endif
