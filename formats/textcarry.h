// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "diagnostic.h"
#include "exchange.h"
#include "sourcetext.h"

#include <array>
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

    // Runs of blanks that hold a line break become one blank; the ends are trimmed. True when a
    // line break stood between two characters of the text (one that the source shows).
    bool JoinLines();
    // Entities decoded, tags removed (block tags leave a blank), blanks collapsed. True when
    // something the markup showed is lost: any tag but paragraphs, divisions and spans around
    // the whole text.
    bool StripHtml();
    void TrimBlanks();
};

// "вопрос «Столица Франции — ...»", for naming a question in a report; made only when a report
// needs it, since most questions never get one.
class Label {
  public:
    static Label FromUtf8(std::string_view text) { return Label(text, false); }
    static Label FromCp1251(std::string_view text) { return Label(text, true); }
    // Text in HTML: named without its tags.
    void SetHtml(bool html) { m_html = html; }
    const std::string& Text() const;

  private:
    Label(std::string_view text, bool cp1251) : m_source(text), m_cp1251(cp1251) {}
    std::string_view m_source;
    bool m_cp1251;
    bool m_html = false;
    mutable std::string m_text;
};

// The Windows-1251 form of a carried text, or nullopt after reporting the first character that
// the code page cannot hold, or one that would change how the test file reads.
std::optional<std::string> ToTestText(const CarriedText& text, bool isAnswer,
                                      const SourceText& source, Diagnostics& out,
                                      const Label& label);

// The Windows-1251 form of UTF-8 text that needs no joining, escapes or markup taken off, into
// bytes (whose room is kept), or false when it holds anything the careful way has to report
// (nothing is reported here). With giftEscapes a backslash takes the special meaning from
// "~=#{}:" and from a backslash (a "\n" goes the careful way).
bool PlainTestText(std::string_view utf8, bool isAnswer, bool giftEscapes, std::string& bytes);

// Warnings and notes that writers may make for question after question.
enum class Repeating { EdgeBlanks, NameCutAngle, NameCutLong, SeveralRight, InfoDropped };

// No « or » in Windows-1251 text: quoted in a finding, it leaves the finding's cause the same.
bool QuotesPlainly(std::string_view cp1251);

// A warning or note of kind at line, its words made by text() only when the running export's
// summary (out.repeats) will show it; plain: what it quotes QuotesPlainly. Without a summary, or
// with findings of the question not yet handed on, it goes into out.diagnostics as it is.
template <class Text>
void AddRepeating(Conversion& out, Repeating kind, bool plain, long long line, Severity severity,
                  Text text) {
    if (out.repeats != nullptr && plain && out.diagnostics.empty()) {
        if (out.repeats->Wants(static_cast<int>(kind), line, severity)) {
            out.repeats->Add({line, 0, severity, text()}, static_cast<int>(kind));
        }
        return;
    }
    out.diagnostics.push_back({line, 0, severity, text()});
}

// Reports what no exchange format can take as it is: byte 0x98, a control character (a lone CR
// among them, which the other side reads as a line break), an empty question or answer (the
// other side drops it) and a question without a right answer. False when the question holds one.
bool ReportUnwritable(const QuestionView& q, Diagnostics& out);

// Moodle cuts a question's name at the first "<" and after 255 characters: reported as a
// warning when the info line would lose anything that way.
void ReportNameCut(const QuestionView& q, const Label& label, Conversion& out);

// The warning of ReportEdgeBlanks for text k (0 the info line, 1 the question, 2.. the answers).
void ReportEdgeBlank(const QuestionView& q, const Label& label, std::string_view format,
                     std::size_t k, Conversion& out);

// Warns once a question when its info line, question or an answer has a blank at an edge that
// the format (named in the warning) loses; hasEdgeBlank says which blanks it loses. Made where
// the format's test is seen: it runs for every text of every question.
template <typename HasEdgeBlank>
void ReportEdgeBlanks(const QuestionView& q, const Label& label, std::string_view format,
                      HasEdgeBlank hasEdgeBlank, Conversion& out) {
    const std::array<std::string_view, 6> texts{q.info,       q.question,   q.answers[0],
                                                q.answers[1], q.answers[2], q.answers[3]};
    for (std::size_t k = 0; k < texts.size(); ++k) {
        if (hasEdgeBlank(texts[k])) {
            ReportEdgeBlank(q, label, format, k, out);
            return;
        }
    }
}

} // namespace examora::formats
