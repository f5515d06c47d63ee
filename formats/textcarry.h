#pragma once

#include "diagnostic.h"
#include "exchange.h"
#include "sourcetext.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace examora::formats {

// A text on its way from a UTF-8 source into a test file: its characters, each with the byte
// offset in the source it came from, so that a report can point at the character.
class CarriedText {
  public:
    std::u32string chars;
    std::vector<std::size_t> origin;

    void Push(char32_t c, std::size_t from) {
        chars.push_back(c);
        origin.push_back(from);
    }
    void Clear() {
        chars.clear();
        origin.clear();
    }

    // Runs of blanks that hold a line break become one blank; the ends are trimmed.
    void JoinLines();
    // Entities decoded, tags removed (block tags leave a blank), blanks collapsed.
    void StripHtml();
    void TrimBlanks();
};

// The Windows-1251 form of a carried text, or nullopt after reporting the first character that
// the code page cannot hold, or one that would change how the test file reads.
std::optional<std::string> ToTestText(const CarriedText& text, bool isAnswer,
                                      const SourceText& source, Diagnostics& out,
                                      const std::string& label);

// Reports the texts of a question that an export cannot carry: byte 0x98. Returns the UTF-8
// texts (info, question, answers) or nullopt.
std::optional<std::array<std::string, 6>> ExportTexts(const ExchangeQuestion& q, Diagnostics& out);

// "«Столица Франции — ...»", for naming a question in a report.
std::string QuestionLabel(std::string_view utf8);

} // namespace examora::formats
