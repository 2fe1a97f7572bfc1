// SPDX-License-Identifier: GPL-3.0-or-later
#include "StartFolder.h"

bool enterStartFolder(QString &problem)
{
    // The installed command chose the folder already.
    (void)problem;
    return true;
}
