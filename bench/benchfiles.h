// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>

namespace examora::bench {

// A folder for generated files, made at its first use and removed when the program ends.
const std::string& BenchFolder();

// A test of n questions of about the length of real ones, with Windows-1251 letters and the GIFT
// specials "=" and "+" in every question.
std::string GeneratedTestText(int questions);

// The least any reader of a file has to do: reads path from its start in blocks of the line
// reader's size until `lines` line feeds are found or the file ends; returns how many were found.
std::size_t ReadLinePrefix(const std::string& path, long long lines, char* buffer);

} // namespace examora::bench
