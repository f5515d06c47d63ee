#pragma once

#include "fileerror.h"
#include "nativefile.h"
#include "testfile.h"

#include <optional>
#include <string>

namespace examora {

// For operations that must open the test file before they decide whether to read it.

// Opens path for reading; the error names path.
std::optional<FileError> OpenTestFile(const std::string& path, native::File& file);

// Reads lines p-1 .. p+4 from file, positioned at its start.
std::optional<FileError> ReadQuestionBlockFrom(native::File& file, const std::string& path,
                                               int readPos, QuestionBlockLines& out);

} // namespace examora
