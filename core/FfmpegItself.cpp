// SPDX-License-Identifier: GPL-3.0-or-later
#include "FfmpegItself.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

const std::string_view FfmpegSignature = "the FFmpeg developers";

bool isFfmpegItself(const std::string &path)
{
    std::ifstream file(std::filesystem::u8path(path), std::ios::binary);
    if (!file)
        return false;
    // Each piece starts with the last bytes of the one before, so the
    // signature is found also where it straddles two pieces.
    constexpr std::size_t PieceSize = 1 << 20;
    const std::size_t overlap = FfmpegSignature.size() - 1;
    std::vector<char> piece(overlap + PieceSize);
    std::size_t kept = 0;
    while (file) {
        file.read(piece.data() + kept, std::streamsize(PieceSize));
        const std::size_t filled = kept + std::size_t(file.gcount());
        const auto end = piece.begin() + std::ptrdiff_t(filled);
        if (std::search(piece.begin(), end, FfmpegSignature.begin(), FfmpegSignature.end()) != end)
            return true;
        kept = std::min(overlap, filled);
        std::copy(end - std::ptrdiff_t(kept), end, piece.begin());
    }
    return false;
}
