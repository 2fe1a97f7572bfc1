// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef PROGRAMFONT_H
#define PROGRAMFONT_H

#include <QFont>
#include <QStringList>

// The font both windows use: the small sans serif they were laid out in,
// falling back to narrow faces that keep every caption inside its box.
QFont programFont();

#endif
