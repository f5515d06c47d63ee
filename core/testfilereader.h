#pragma once

#include "fileerror.h"
#include "testfile.h"
#include "uniquefd.h"

#include <optional>
#include <string>

namespace examora {

// For operations that must open the test file before they decide whether to read it.

// Opens path for reading; the error names path.
std::optional<FileError> OpenTestFile(const std::string& path, UniqueFd& fd);

// Reads lines p-1 .. p+4 from fd, positioned at the start of the file.
std::optional<FileError> ReadQuestionBlockFrom(int fd, const std::string& path, int readPos,
                                               QuestionBlockLines& out);

} // namespace examora
