// SPDX-License-Identifier: GPL-3.0-or-later
#include "formatstest.h"

#include "cp1251text.h"

#include <gtest/gtest.h>

namespace examora::formats::test {

std::string BlocksText(const std::vector<std::string>& utf8Lines) {
    std::string text;
    for (const std::string& line : utf8Lines) {
        text += examora::test::Cp1251(line) + "\n";
    }
    return text;
}

std::vector<std::string> ReportLines(const Diagnostics& diagnostics) {
    std::vector<std::string> lines;
    for (const Diagnostic& d : diagnostics) {
        // FormatDiagnostic with an empty file name starts with ":", and with ": " for the file
        // as a whole.
        lines.push_back(FormatDiagnostic("", d).substr(d.line > 0 ? 1 : 2));
    }
    return lines;
}

void ExpectReport(const Diagnostics& diagnostics, const std::vector<Expected>& expected) {
    const std::vector<std::string> lines = ReportLines(diagnostics);
    std::string all;
    for (const std::string& l : lines) {
        all += "\n  " + l;
    }
    EXPECT_EQ(lines.size(), expected.size()) << "report:" << all;
    for (const Expected& e : expected) {
        bool found = false;
        for (const std::string& l : lines) {
            found = found ||
                    (l.rfind(e.place + ": ", 0) == 0 && l.find(e.fragment) != std::string::npos);
        }
        EXPECT_TRUE(found) << "no report line \"" << e.place << ": ..." << e.fragment
                           << "...\" in:" << all;
    }
}

} // namespace examora::formats::test
