// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProgramFont.h"

QFont programFont()
{
    // The windows were laid out for a compact bitmap sans serif; where it is
    // missing, a narrow face at the same pixel height keeps captions in their boxes.
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans Narrow"),
                      QStringLiteral("Arial Narrow"), QStringLiteral("DejaVu Sans Condensed")});
    font.setPixelSize(11);
    return font;
}
