// SPDX-License-Identifier: GPL-3.0-or-later
// Test files as modern editors save them: UTF-8 is told from Windows-1251, and the copy in
// Windows-1251 names what it could not hold.
#include "cp1251text.h"
#include "utf8test.h"

#include <gtest/gtest.h>

namespace examora::formats {
namespace {

using examora::test::Cp1251;

TEST(Utf8Test, WindowsTextAndAsciiAreNoUtf8Test) {
    for (const std::string& bytes :
         {Cp1251("Пояснение\r\n1. Вопрос\r\n"), std::string("Info\r\n1. Q\r\n"), std::string(),
          std::string("Вопрос \xC0 здесь")}) {
        EXPECT_FALSE(RecogniseUtf8Test(bytes)) << bytes;
    }
}

TEST(Utf8Test, Utf8WithOrWithoutMarkAndLfLineEndsIsConverted) {
    const struct {
        std::string bytes;
        std::string cp1251;
        std::vector<char32_t> missing;
    } cases[] = {
        {"Пояснение\n1. Вопрос\n", Cp1251("Пояснение\r\n1. Вопрос\r\n"), {}},
        {"\xEF\xBB\xBFInfo\r\n1. Q\r\n", "Info\r\n1. Q\r\n", {}},
        {"5 − 3 = 2 − 0 ≈ 2\r\n", "5 ? 3 = 2 ? 0 ? 2\r\n", {U'\u2212', U'\u2248'}},
    };
    for (const auto& c : cases) {
        const std::optional<Utf8Test> test = RecogniseUtf8Test(c.bytes);
        ASSERT_TRUE(test) << c.bytes;
        EXPECT_EQ(test->cp1251, c.cp1251);
        EXPECT_EQ(test->missing, c.missing);
    }
}

} // namespace
} // namespace examora::formats
