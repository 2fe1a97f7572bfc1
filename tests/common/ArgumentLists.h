// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef ARGUMENTLISTS_H
#define ARGUMENTLISTS_H

#include <QByteArrayList>
#include <QStringList>

#include <string>
#include <vector>

// Argument lists between the program's plain C++ and the tests' Qt types.
std::vector<std::string> toStd(const QStringList &list);
QStringList toQt(const std::vector<std::string> &arguments);
// As the bytes a started program receives, to compare with a record.
QByteArrayList toByteArrays(const std::vector<std::string> &arguments);

#endif
