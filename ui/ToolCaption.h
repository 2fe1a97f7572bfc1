// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TOOLCAPTION_H
#define TOOLCAPTION_H

class QWidget;

// Asks the window manager to give a shown window a title and a border only,
// with no menu and no buttons, and to let the user do nothing with it but
// move it. Call it once the native window exists and before it is mapped.
void askForToolCaption(QWidget *window);

#endif
