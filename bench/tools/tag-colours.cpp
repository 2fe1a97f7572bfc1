// SPDX-License-Identifier: GPL-3.0-or-later
// The front's colour tagging alone, on a file given by name, for
// bench/colour-tags: what finish() does before the new video is put in place.
#include <cstdio>

#include "avi/AviColourTags.h"

int main(int argc, char **argv)
{
    if (argc != 2)
        return 2;
    std::printf("%zu key frames tagged\n", tagAviColours(argv[1], ColourTags{}));
    return 0;
}
