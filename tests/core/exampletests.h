// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <string>
#include <vector>

namespace examora::test {

// The sample tests shipped in examples/, in readable UTF-8; they are stored in Windows-1251.
struct ExampleQuestion {
    std::string info;
    std::string question;
    std::array<std::string, 4> answers;
    int right = 0;
};

struct ExampleTest {
    std::string fileName;
    std::vector<ExampleQuestion> questions;
};

std::vector<ExampleTest> ExampleTests();

// The test's text in Windows-1251 as the writers build it, ready for WriteTestFile.
std::string ExampleTestText(const ExampleTest& test);

} // namespace examora::test
