// SPDX-License-Identifier: GPL-3.0-or-later
// What the readers and writers keep of their findings: the places reports point at, and the
// summary of findings repeated question after question.
#include "aiken.h"
#include "formatstest.h"
#include "gift.h"
#include "sourcetext.h"

#include <gtest/gtest.h>

#include <random>

namespace examora::formats {
namespace {

// A reader that counts lines as it goes names the same line and column for every place, in
// whatever order it is asked, as one that keeps the list of lines.
TEST(SourceText, CountedLinesNameThePlacesTheListDoes) {
    const std::string texts[] = {
        "",
        "one line",
        "\n",
        "a\r\nб\r\n\r\nlast",
        "ends with a feed\n",
        "\n\nж\n\n",
        std::string("\xEF\xBB\xBF") + "mark\nthen ж ж\r\nx", // after a byte-order mark
    };
    std::mt19937 random(19);
    for (const std::string& text : texts) {
        const SourceText listed(text);
        const SourceText counted(text, SourceText::Lines::Counted);
        const std::size_t size = listed.Text().size();
        std::vector<std::size_t> places;
        for (std::size_t pos = 0; pos <= size; ++pos) {
            places.push_back(pos); // forwards
        }
        for (std::size_t pos = size + 1; pos-- > 0;) {
            places.push_back(pos); // backwards
        }
        for (int k = 0; k < 50; ++k) {
            places.push_back(random() % (size + 1));
        }
        for (const std::size_t pos : places) {
            EXPECT_EQ(counted.Line(pos), listed.Line(pos)) << text << " at " << pos;
            EXPECT_EQ(counted.Column(pos), listed.Column(pos)) << text << " at " << pos;
        }
    }
}

// An export summarised as it goes, counting the findings it will not show without making them,
// reports exactly what summarising all of them at the end reports.
TEST(ExportSummary, CountedFindingsGiveTheReportOfAllFindings) {
    const std::vector<ExchangeQuestion> questions = test::RepeatingQuestions();
    const Conversion gift = WriteExchange(ExchangeFormat::Gift, questions);
    EXPECT_EQ(test::ReportLines(gift.diagnostics),
              test::ReportLines(WriteGift(questions).diagnostics));
    EXPECT_EQ(gift.text, WriteGift(questions).text);
    const Conversion aiken = WriteExchange(ExchangeFormat::Aiken, questions);
    EXPECT_EQ(test::ReportLines(aiken.diagnostics),
              test::ReportLines(WriteAiken(questions).diagnostics));
    // The questions give repeats more often than they are shown, in both formats.
    for (const Conversion* c : {&gift, &aiken}) {
        bool summarised = false;
        std::string report;
        for (const std::string& line : test::ReportLines(c->diagnostics)) {
            summarised = summarised || line.find("то же у других вопросов") != std::string::npos;
            report += "\n  " + line;
        }
        EXPECT_TRUE(summarised) << report;
    }
}

} // namespace
} // namespace examora::formats
