// SPDX-License-Identifier: GPL-3.0-or-later
// The rule for following a link someone else may have planted.
#ifndef LINKTRUST_H
#define LINKTRUST_H

// Where a link was found: who made it, and the folder it is in.
struct LinkPlace
{
    unsigned long linkOwner = 0;
    unsigned long folderOwner = 0;
    unsigned folderMode = 0;  // the folder's permission bits, sticky bit included
};

// Whether user may follow the link. In a folder everyone may write to and
// only owners may rename in (sticky, like /tmp), anyone can plant a link
// under a name the user is about to use, leading to a file of the user's;
// such a link is followed only when the user or the folder's owner made it.
// It is the rule Linux applies under fs.protected_symlinks, kept here
// whatever that setting says, and for root as for anyone.
bool linkMayBeFollowed(const LinkPlace &place, unsigned long user);

#endif
