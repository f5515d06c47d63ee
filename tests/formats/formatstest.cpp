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

std::vector<ExchangeQuestion> RepeatingQuestions() {
    using examora::test::Cp1251;
    std::vector<ExchangeQuestion> questions;
    for (int n = 0; n < 24; ++n) {
        const std::string number = std::to_string(n + 1);
        ExchangeQuestion q;
        q.line = 6 * n + 1;
        // Every fourth quotes « and » in its name, the next one in its question.
        q.info = Cp1251(n % 4 == 1 ? "«Имя» " + number : "Имя " + number);
        if (n % 3 == 0) {
            q.info += "<b>";
        } else if (n % 5 == 0) {
            q.info += std::string(300, 'x');
        }
        q.question = Cp1251(n % 4 == 2 ? "Вопрос «" + number + "»?" : "Вопрос " + number + "?");
        q.answers = {"a" + number, n % 2 == 0 ? " b" : "b", "c", "d"};
        q.right = {true, n % 3 == 1, false, false};
        questions.push_back(q);
    }
    return questions;
}

} // namespace examora::formats::test
