// SPDX-License-Identifier: GPL-3.0-or-later
// On Windows the programs are given the source's name.
#include "source/SourceFile.h"

SourceFile::SourceFile(const std::string &name)
    : m_readPath(name)
{}

SourceFile::~SourceFile() = default;
