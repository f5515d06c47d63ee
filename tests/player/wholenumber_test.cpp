// SPDX-License-Identifier: GPL-3.0-or-later
#include "logic/formerror.h"
#include "logic/wholenumber.h"
#include "printbytes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

namespace {

struct NumberCase {
    const char* text;
    std::optional<std::int32_t> value;
};

void PrintTo(const NumberCase& c, std::ostream* os) {
    *os << "text ";
    PrintBytes(c.text, os);
}

class WholeNumber : public testing::TestWithParam<NumberCase> {};

TEST_P(WholeNumber, FollowsTheFileRule) {
    EXPECT_EQ(player::ParseWholeNumber(GetParam().text), GetParam().value)
        << "text '" << GetParam().text << "'";
}

INSTANTIATE_TEST_SUITE_P(
    Decimal, WholeNumber,
    testing::Values(NumberCase{"1", 1}, NumberCase{"3", 3}, NumberCase{"0", 0},
                    NumberCase{"007", 7}, NumberCase{"+2", 2}, NumberCase{"-2", -2},
                    NumberCase{"   2", 2}, NumberCase{" -15", -15},
                    NumberCase{"2147483647", 2147483647}, NumberCase{"-2147483648", INT32_MIN},
                    NumberCase{"000000000000002147483647", 2147483647},
                    NumberCase{"2147483648", std::nullopt}, NumberCase{"-2147483649", std::nullopt},
                    NumberCase{"99999999999999999999", std::nullopt}));

INSTANTIATE_TEST_SUITE_P(
    Hexadecimal, WholeNumber,
    testing::Values(NumberCase{"$1F", 31}, NumberCase{"x1f", 31}, NumberCase{"X10", 16},
                    NumberCase{"0x2", 2}, NumberCase{"0XaB", 171}, NumberCase{"  $3", 3},
                    NumberCase{"$7FFFFFFF", 2147483647}, NumberCase{"$FFFFFFFF", -1},
                    NumberCase{"$80000000", INT32_MIN}, NumberCase{"$0000000001", 1},
                    NumberCase{"$100000000", std::nullopt}, NumberCase{"$", std::nullopt},
                    NumberCase{"0x", std::nullopt}, NumberCase{"$G", std::nullopt},
                    NumberCase{"-$1", std::nullopt}, NumberCase{"+0x1", std::nullopt},
                    NumberCase{"$ 1", std::nullopt}));

INSTANTIATE_TEST_SUITE_P(
    NotANumber, WholeNumber,
    testing::Values(NumberCase{"", std::nullopt}, NumberCase{"   ", std::nullopt},
                    NumberCase{"2 ", std::nullopt}, NumberCase{"2\t", std::nullopt},
                    NumberCase{"\t2", std::nullopt}, NumberCase{"+", std::nullopt},
                    NumberCase{"-", std::nullopt}, NumberCase{"- 2", std::nullopt},
                    NumberCase{"1.0", std::nullopt}, NumberCase{"1e2", std::nullopt},
                    NumberCase{"two", std::nullopt}, NumberCase{"2a", std::nullopt},
                    NumberCase{"\xB3", std::nullopt}));

TEST(ReadWholeNumber, NamesTheLineAsReadWhenItIsNoNumber) {
    EXPECT_EQ(player::ReadWholeNumber(" 3"), 3);
    for (const std::string text : {"", " 3 ", "\xEE\xE4\xE8\xED"}) {
        try {
            player::ReadWholeNumber(text);
            ADD_FAILURE() << "no error for '" << text << "'";
        } catch (const player::FormError& e) {
            EXPECT_EQ(std::string(e.what()), "'" + text + "' is not a valid integer value");
        }
    }
}

} // namespace
