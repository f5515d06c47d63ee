// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "diagnostic.h"
#include "fileerror.h"

#include <optional>
#include <string>
#include <string_view>

namespace examora::formats {

// Everything in a test file's bytes that makes the readers take it otherwise than its writer
// meant: block structure, marks, prefixes and numbers, code page and line ends, the end line
// and what hides behind it, empty and repeated texts. Lines and columns are 1-based bytes.
Diagnostics CheckTestBytes(std::string_view bytes);

// The same findings for the file at path, read in blocks in one pass: what is kept is a few
// lines and the question texts, never the whole file. The error names path.
std::optional<FileError> CheckTestFile(const std::string& path, Diagnostics& found);

} // namespace examora::formats
