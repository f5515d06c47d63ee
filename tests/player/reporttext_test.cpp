// SPDX-License-Identifier: GPL-3.0-or-later
#include "logic/reporttext.h"
#include "printbytes.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

struct TextCase {
    std::string text;
    std::string shown;
};

void PrintTo(const TextCase& c, std::ostream* os) {
    *os << "text ";
    PrintBytes(c.text, os);
}

class ReportText : public testing::TestWithParam<TextCase> {};

TEST_P(ReportText, AddsAFullStopAfterACharacterThatSortsAfterIt) {
    EXPECT_EQ(player::ReportText(GetParam().text), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    ErrorReport, ReportText,
    testing::Values(TextCase{"Cannot open file text.txt", "Cannot open file text.txt."},
                    TextCase{"'' is not a valid integer value", "'' is not a valid integer value."},
                    TextCase{"ends.", "ends."}, TextCase{"ends!", "ends!"},
                    TextCase{"ends)", "ends)"}, TextCase{"ends-", "ends-"},
                    TextCase{"ends/", "ends/."}, TextCase{"ends 0", "ends 0."},
                    // Compared as unsigned bytes: Cyrillic sorts after ".".
                    TextCase{"\xEE\xE4\xE8\xED", "\xEE\xE4\xE8\xED."}, TextCase{"", ""}));

TEST(ProgramTitle, IsTheExecutableNameWithoutExtension) {
    EXPECT_EQ(player::ProgramTitle("/usr/local/bin/player"), "player");
    EXPECT_EQ(player::ProgramTitle("player"), "player");
    EXPECT_EQ(player::ProgramTitle("C:\\Quiz\\player.exe"), "player");
    EXPECT_EQ(player::ProgramTitle("/opt/quiz.d/player"), "player");
    EXPECT_EQ(player::ProgramTitle("/opt/my.player.bin"), "my.player");
}

} // namespace
