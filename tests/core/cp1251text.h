// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace examora::test {

// Windows-1251 bytes of a UTF-8 literal, so that tests can be written in readable Russian.
std::string Cp1251(std::string_view utf8);

// The lines in Windows-1251, each followed by CR LF, then the EndLine: a test file as it is
// stored, built without the code under test.
std::string TestFileBytes(const std::vector<std::string>& utf8Lines);

// The lines before the EndLine of the two-question example test (right answers 2 and 4).
const std::vector<std::string>& TwoQuestionExampleLines();

} // namespace examora::test
