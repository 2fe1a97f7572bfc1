// SPDX-License-Identifier: GPL-3.0-or-later
#include "ArgumentLists.h"

// Converts argument lists element by element, keeping their order and any empty arguments.
std::vector<std::string> toStd(const QStringList &list)
{
    std::vector<std::string> arguments;
    for (const QString &argument : list)
        arguments.push_back(argument.toStdString());
    return arguments;
}

QStringList toQt(const std::vector<std::string> &arguments)
{
    QStringList list;
    for (const std::string &argument : arguments)
        list << QString::fromStdString(argument);
    return list;
}

// The bytes are copied without passing through QString, which would replace those that are not
// valid UTF-8.
QByteArrayList toByteArrays(const std::vector<std::string> &arguments)
{
    QByteArrayList list;
    for (const std::string &argument : arguments)
        list << QByteArray::fromStdString(argument);
    return list;
}
