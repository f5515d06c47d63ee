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

// The counting operations on fd, positioned at the start of the file, with the bound on the
// count as a parameter: a file of more than maxLines lines is a TooManyLines error.
std::optional<FileError> CountTestLinesFrom(int fd, const std::string& path, int maxLines,
                                            int& lineCount);
std::optional<FileError> CountTestLinesAndReadFirstBlockFrom(int fd, const std::string& path,
                                                             int maxLines, int& lineCount,
                                                             QuestionBlockLines& first);

// Reads lines p-1 .. p+4 from fd, positioned at the start of the file.
std::optional<FileError> ReadQuestionBlockFrom(int fd, const std::string& path, int readPos,
                                               QuestionBlockLines& out);

} // namespace examora
