// SPDX-License-Identifier: GPL-3.0-or-later
#include "logic/formerror.h"
#include "logic/linereader.h"
#include "tempfolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

using player::FormError;
using player::LineList;
using testing::ElementsAreArray;

namespace {

std::vector<std::string> linesOf(const LineList& list) {
    std::vector<std::string> out;
    out.reserve(static_cast<std::size_t>(list.count()));
    for (int i = 0; i < list.count(); ++i)
        out.push_back(list.line(i));
    return out;
}

struct SplitCase {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
};

void PrintTo(const SplitCase& c, std::ostream* os) {
    *os << c.name;
}

const std::string kLong4096(4096, 'a');

class SplitLines : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitLines, GivesTheLinesOfTheText) {
    EXPECT_THAT(linesOf(player::SplitLines(GetParam().bytes)), ElementsAreArray(GetParam().lines));
}

// The same text read from a file gives the same lines.
TEST_P(SplitLines, ReadsAFileAlike) {
    TempFolder folder;
    folder.write("lines.txt", GetParam().bytes);
    EXPECT_THAT(linesOf(player::ReadLineFile("lines.txt")), ElementsAreArray(GetParam().lines));
}

INSTANTIATE_TEST_SUITE_P(
    Loader, SplitLines,
    testing::Values(SplitCase{"empty", "", {}}, SplitCase{"crlf", "a\r\nb\r\n", {"a", "b"}},
                    SplitCase{"noFinalBreak", "a\r\nb", {"a", "b"}},
                    SplitCase{"loneCr", "a\rb\r", {"a", "b"}},
                    SplitCase{"loneLf", "a\nb\n", {"a", "b"}},
                    SplitCase{"lfThenCrIsTwoBreaks", "a\n\rb", {"a", "", "b"}},
                    SplitCase{"crCrIsTwoBreaks", "a\r\rb", {"a", "", "b"}},
                    SplitCase{"lfLfIsTwoBreaks", "a\n\nb", {"a", "", "b"}},
                    SplitCase{"crLfLfIsTwoBreaks", "a\r\n\nb", {"a", "", "b"}},
                    SplitCase{"breakOnly", "\r\n", {""}},
                    SplitCase{"blankLinesKept", "\r\n\r\n\r\n", {"", "", ""}},
                    SplitCase{"nulEndsText", std::string("a\r\nb\0c\r\nd", 9), {"a", "b"}},
                    SplitCase{"nulFirst", std::string("\0a\r\n", 4), {}},
                    SplitCase{"lineCutAt4096", kLong4096 + "bc\r\nx", {kLong4096, "x"}},
                    SplitCase{"line4096Kept", kLong4096, {kLong4096}},
                    SplitCase{"bytesKept", "\xC0\xFF\x98\t ", {"\xC0\xFF\x98\t "}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LineList, ReadsEmptyAtOrPastTheEndAndBeforeTheStart) {
    const LineList list = player::SplitLines("a\r\nb");
    EXPECT_EQ(list.line(1), "b");
    EXPECT_EQ(list.line(2), "");
    EXPECT_EQ(list.line(100), "");
    EXPECT_EQ(list.line(-1), "");
    EXPECT_EQ(player::SplitLines("").line(0), "");
}

// Each line takes its length plus a CR LF; one character over refuses the text.
TEST(LineCapacity, RefusesTextLongerThanTheBox) {
    EXPECT_EQ(player::SplitLines("ab\r\ncd", 8).count(), 2);
    try {
        player::SplitLines("ab\r\ncde", 8);
        FAIL() << "no error";
    } catch (const FormError& e) {
        EXPECT_STREQ(e.what(), "Text exceeds memo capacity");
    }
}

// The box holds a long line whole; only reading it by index cuts it.
TEST(LineCapacity, HoldsLongLinesWholeAndReadsThemCut) {
    TempFolder folder;
    folder.write("long.txt", std::string(5000, 'x') + "\r\n");
    const LineList list = player::ReadLineFile("long.txt", 5002);
    EXPECT_EQ(list.wholeLine(0), std::string(5000, 'x'));
    EXPECT_EQ(list.line(0), std::string(4096, 'x'));
    EXPECT_THROW(player::ReadLineFile("long.txt", 5001), FormError);
}

TEST(LineCapacity, RefusesAFileOverTheDefault) {
    TempFolder folder;
    // 1,025 lines of 4,094 characters plus CR LF: just over 4 MiB.
    std::string line(4094, 'x');
    line += "\r\n";
    std::string text;
    for (int i = 0; i < 1025; ++i)
        text += line;
    folder.write("big.txt", text);
    EXPECT_THROW(player::ReadLineFile("big.txt"), FormError);
    folder.write("fits.txt", text.substr(0, text.size() - line.size()));
    EXPECT_EQ(player::ReadLineFile("fits.txt").count(), 1024);
}

// A CR at the end of one read and the LF at the start of the next are still one break.
TEST(LineFile, JoinsCrLfAcrossReadPieces) {
    TempFolder folder;
    std::string text(65535, 'a');
    text += "\r\nb";
    folder.write("split.txt", text);
    const LineList list = player::ReadLineFile("split.txt");
    ASSERT_EQ(list.count(), 2);
    EXPECT_EQ(list.line(1), "b");
}

} // namespace
