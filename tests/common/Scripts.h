// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef SCRIPTS_H
#define SCRIPTS_H

#include <QByteArray>
#include <QString>

// Writes text as an executable file only its owner may use; text starts with
// its own "#!" line. The path is raw bytes, so that names Qt cannot represent
// work too. True when the whole text is there.
bool writeScript(const QByteArray &path, const QByteArray &text);
bool writeScript(const QString &path, const QByteArray &text);

#endif
