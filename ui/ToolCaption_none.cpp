// SPDX-License-Identifier: GPL-3.0-or-later
#include "ToolCaption.h"

// Without xcb there are no X11 window manager hints to write; the window's
// flags are all it has.
void askForToolCaption(QWidget *) {}
