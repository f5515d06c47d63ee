// SPDX-License-Identifier: GPL-3.0-or-later
#include "moodlexml.h"

#include "sourcetext.h"
#include "textcarry.h"
#include "unicode1251.h"

#include <pugixml.hpp>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <optional>

namespace examora::formats {

namespace {

// pugixml's own descriptions are English; a teacher gets these.
std::string parseErrorText(pugi::xml_parse_status status) {
    switch (status) {
    case pugi::status_out_of_memory:
        return "не хватило памяти, чтобы прочитать файл";
    case pugi::status_unrecognized_tag:
    case pugi::status_bad_start_element:
        return "испорчен открывающий тег";
    case pugi::status_bad_pi:
        return "испорчено объявление «<?…?>»";
    case pugi::status_bad_comment:
        return "испорчен комментарий «<!--…-->»";
    case pugi::status_bad_cdata:
        return "не закрыт раздел «<![CDATA[…]]>»";
    case pugi::status_bad_doctype:
        return "испорчено объявление «<!DOCTYPE…>»";
    case pugi::status_bad_pcdata:
        return "испорчен текст между тегами";
    case pugi::status_bad_attribute:
        return "испорчен атрибут тега";
    case pugi::status_bad_end_element:
        return "испорчен закрывающий тег";
    case pugi::status_end_element_mismatch:
        return "закрывающий тег не совпадает с открывающим или не закрыт";
    case pugi::status_no_document_element:
        return "в файле нет ни одного элемента";
    default:
        return "файл испорчен";
    }
}

enum class TextFormat { Html, Moodle, Plain, Markdown };

std::optional<TextFormat> formatOf(std::string_view name) {
    if (name == "html") {
        return TextFormat::Html;
    }
    if (name == "moodle_auto_format") {
        return TextFormat::Moodle;
    }
    if (name == "plain_text") {
        return TextFormat::Plain;
    }
    if (name == "markdown") {
        return TextFormat::Markdown;
    }
    return std::nullopt;
}

// What Moodle's question types are called in a report.
std::string typeName(std::string_view type) {
    static constexpr std::pair<std::string_view, std::string_view> kNames[] = {
        {"truefalse", "«верно/неверно»"},
        {"shortanswer", "с кратким ответом"},
        {"matching", "на соответствие"},
        {"numerical", "числовой"},
        {"essay", "эссе"},
        {"description", "описание"},
        {"cloze", "с вложенными ответами"},
        {"multianswer", "с вложенными ответами"},
        {"calculated", "вычисляемый"},
        {"ddwtos", "с перетаскиванием"},
        {"gapselect", "с выбором пропущенных слов"},
    };
    for (const auto& [key, name] : kNames) {
        if (key == type) {
            return "вопрос " + std::string(name);
        }
    }
    return "вопрос типа «" + std::string(type) + "»";
}

// The text of an element: its character data and CDATA sections, in order. The document keeps
// character data that comes first in the element itself. One section, the usual case, is
// returned where it stands; several are joined in scratch.
std::string_view textOf(const pugi::xml_node& node, std::string& scratch) {
    std::string_view text = node.value();
    bool joined = false;
    for (const pugi::xml_node& child : node.children()) {
        if (child.type() != pugi::node_pcdata && child.type() != pugi::node_cdata) {
            continue;
        }
        const std::string_view section = child.value();
        if (text.empty() && !joined) {
            text = section;
            continue;
        }
        if (!joined) {
            scratch.assign(text);
            joined = true;
        }
        scratch += section;
    }
    return joined ? std::string_view(scratch) : text;
}

// The children of a question that the reader looks at: the first of each name, and every
// answer (the first four kept), found in one pass.
struct QuestionParts {
    pugi::xml_node name;
    pugi::xml_node questionText;
    pugi::xml_node generalFeedback;
    pugi::xml_node hint;
    pugi::xml_node single;
    std::array<pugi::xml_node, 4> answers;
    std::size_t answerCount = 0;

    explicit QuestionParts(const pugi::xml_node& question) {
        for (const pugi::xml_node& child : question.children()) {
            const char* n = child.name();
            const auto first = [&](pugi::xml_node& part, const char* wanted) {
                if (!part && std::strcmp(n, wanted) == 0) {
                    part = child;
                }
            };
            if (std::strcmp(n, "answer") == 0) {
                if (answerCount < answers.size()) {
                    answers[answerCount] = child;
                }
                ++answerCount;
                continue;
            }
            first(name, "name");
            first(questionText, "questiontext");
            first(generalFeedback, "generalfeedback");
            first(hint, "hint");
            first(single, "single");
        }
    }
};

// The offset in the source where the text of an element starts.
std::size_t textOffset(const pugi::xml_node& node) {
    const std::ptrdiff_t at = std::max<std::ptrdiff_t>(node.offset_debug(), 0);
    if (*node.value() != '\0') {
        // Kept in the element: as far from the element's name as in the source.
        return static_cast<std::size_t>(at + (node.value() - node.name()));
    }
    for (const pugi::xml_node& child : node.children()) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
            return static_cast<std::size_t>(std::max<std::ptrdiff_t>(child.offset_debug(), 0));
        }
    }
    return static_cast<std::size_t>(at);
}

bool isTrue(std::string_view value) {
    return value == "true" || value == "1";
}

class XmlReader {
  public:
    XmlReader(const SourceText& source, Conversion& out, const QuestionSink* each)
        : m_src(source), m_out(out), m_each(each) {}

    void Run(const pugi::xml_node& quiz) {
        for (const pugi::xml_node& node : quiz.children("question")) {
            Question(node);
        }
    }

  private:
    std::size_t At(const pugi::xml_node& node) const {
        return static_cast<std::size_t>(std::max<std::ptrdiff_t>(node.offset_debug(), 0));
    }

    void Skip(const pugi::xml_node& node, const Label& label, const std::string& why) {
        m_out.diagnostics.push_back(
            m_src.AtLine(At(node), Severity::Error, label.Text() + ": " + why + ": не перенесён"));
    }

    void Warn(const pugi::xml_node& node, const Label& label, const std::string& what) {
        m_out.diagnostics.push_back(
            m_src.AtLine(At(node), Severity::Warning, label.Text() + ": " + what));
    }

    // The test text of <text> inside node, in the given format, into `into`; false after a
    // report.
    bool TestText(const pugi::xml_node& node, TextFormat format, bool isAnswer, const Label& label,
                  std::string& into) {
        const pugi::xml_node textNode = node.child("text");
        return Carry(textOf(textNode, m_scratch), textOffset(textNode), format, isAnswer, label,
                     into);
    }

    // Reports point at the start of the text: pugixml keeps no place for each character. A line
    // break is a control byte, which sends the plain way to the careful one.
    bool Carry(std::string_view value, std::size_t from, TextFormat format, bool isAnswer,
               const Label& label, std::string& into) {
        if (format != TextFormat::Html && PlainTestText(Trim(value), isAnswer, false, into)) {
            return true;
        }
        CarriedText text;
        for (std::size_t i = 0; i < value.size();) {
            char32_t c = 0;
            const std::size_t n = DecodeUtf8(value, i, c);
            if (n == 0) {
                m_out.diagnostics.push_back(m_src.AtLine(
                    from, Severity::Error,
                    label.Text() + ": байты не в кодировке UTF-8: вопрос не перенесён"));
                return false;
            }
            text.Push(c, from);
            i += n;
        }
        if (format == TextFormat::Html) {
            m_htmlLost = text.StripHtml() || m_htmlLost;
        } else if (text.JoinLines()) {
            m_joined = true;
        }
        auto bytes = ToTestText(text, isAnswer, m_src, m_out.diagnostics, label);
        if (!bytes) {
            return false;
        }
        into = std::move(*bytes);
        return true;
    }

    std::optional<TextFormat> FormatAttribute(const pugi::xml_node& node, TextFormat fallback,
                                              const Label& label) {
        const pugi::xml_attribute attribute = node.attribute("format");
        if (!attribute) {
            return fallback;
        }
        if (auto format = formatOf(attribute.value())) {
            return format;
        }
        Skip(node, label, "неизвестный формат текста «" + std::string(attribute.value()) + "»");
        return std::nullopt;
    }

    void Question(const pugi::xml_node& node) {
        const std::string_view type = node.attribute("type").value();
        const QuestionParts parts(node);
        const std::string_view name = textOf(parts.name.child("text"), m_nameScratch);
        if (type == "category") {
            m_out.diagnostics.push_back(m_src.AtLine(
                At(node), Severity::Note,
                "категория «" +
                    std::string(Trim(textOf(node.child("category").child("text"), m_scratch))) +
                    "» не переносится: в тесте нет категорий"));
            return;
        }
        ++m_out.found;
        const pugi::xml_node questionText = parts.questionText;
        const std::string_view questionValue =
            textOf(questionText.child("text"), m_questionScratch);
        Label label = Label::FromUtf8(Trim(name).empty() ? questionValue : name);
        label.SetHtml(true);
        if (type != "multichoice") {
            Skip(node, label, typeName(type) + "; переносятся только вопросы с выбором ответа");
            return;
        }
        const auto questionFormat = FormatAttribute(questionText, TextFormat::Html, label);
        if (!questionFormat) {
            return;
        }
        if (parts.answerCount != 4) {
            Skip(node, label,
                 "ответов " + std::to_string(parts.answerCount) + ", а в тесте их ровно четыре");
            return;
        }
        const std::array<pugi::xml_node, 4>& answers = parts.answers;
        ExchangeQuestion& q = m_question;
        q.line = m_src.Line(At(node));
        for (std::size_t k = 0; k < 4; ++k) {
            const std::string_view fraction = Trim(answers[k].attribute("fraction").value());
            double weight = 0;
            if (!fraction.empty()) {
                const auto result =
                    std::from_chars(fraction.data(), fraction.data() + fraction.size(), weight);
                if (result.ec != std::errc() || result.ptr != fraction.data() + fraction.size()) {
                    Skip(answers[k], label, "вес ответа «" + std::string(fraction) + "» не число");
                    return;
                }
            }
            if (weight != 0.0 && weight != 100.0) {
                Skip(answers[k], label,
                     "частичный вес ответа (" + std::string(fraction) +
                         " %): в тесте ответ либо верен, либо нет");
                return;
            }
            q.right[k] = weight == 100.0;
        }
        if (q.RightCount() == 0) {
            Skip(node, label, "нет верного ответа");
            return;
        }

        m_joined = false;
        m_htmlLost = false;
        if (!TestText(questionText, *questionFormat, false, label, q.question)) {
            return;
        }
        if (q.question.empty()) {
            Skip(questionText, label, "пустой текст вопроса");
            return;
        }
        bool feedback =
            !IsBlank(textOf(parts.generalFeedback.child("text"), m_scratch)) || parts.hint;
        for (std::size_t k = 0; k < 4; ++k) {
            const auto format = FormatAttribute(answers[k], *questionFormat, label);
            if (!format) {
                return;
            }
            if (!TestText(answers[k], *format, true, label, q.answers[k])) {
                return;
            }
            if (q.answers[k].empty()) {
                Skip(answers[k], label, "ответ " + std::to_string(k + 1) + " пуст");
                return;
            }
            feedback =
                feedback || !IsBlank(textOf(answers[k].child("feedback").child("text"), m_scratch));
        }
        // A question without an info line is written with its text as the name; such a name is
        // no info line.
        if (!Carry(name, textOffset(parts.name.child("text")), TextFormat::Plain, false, label,
                   q.info)) {
            return;
        }
        if (q.info == q.question) {
            q.info.clear();
        }

        if (!isTrue(Trim(parts.single.child_value())) && parts.single) {
            Warn(node, label,
                 "в Moodle это вопрос с несколькими ответами (флажки); в тесте верен каждый ответ "
                 "с весом 100 %");
        } else if (q.RightCount() > 1) {
            Warn(node, label,
                 "верных ответов " + std::to_string(q.RightCount()) +
                     ": каждый из них засчитывается верным");
        }
        if (m_joined) {
            Warn(node, label,
                 "перевод строки внутри текста заменён пробелом: в тесте текст занимает одну "
                 "строку");
        }
        if (m_htmlLost) {
            Warn(node, label, "текст в HTML: разметка удалена, знаки «&…;» раскрыты");
        }
        if (feedback) {
            Warn(node, label, "отзывы и подсказки в тест не переносятся");
        }
        if (node.find_node([](const pugi::xml_node& n) {
                const char* name = n.name();
                return name[0] == 'f' && std::strcmp(name, "file") == 0;
            })) {
            Warn(node, label, "вложенные файлы (рисунки) в тест не переносятся");
        }
        if (m_each != nullptr) {
            (*m_each)(std::move(q));
        } else {
            m_out.questions.push_back(std::move(q));
        }
        ++m_out.written;
    }

    const SourceText& m_src;
    Conversion& m_out;
    const QuestionSink* m_each; // null: the questions are kept in m_out
    bool m_joined = false;      // a line break inside one of the question's texts became a blank
    bool m_htmlLost = false;    // markup that showed something was taken off
    // Where texts made of several sections are joined: the name and the question text, which
    // the label quotes, and the others, one at a time.
    std::string m_nameScratch;
    std::string m_questionScratch;
    std::string m_scratch;
    ExchangeQuestion
        m_question; // filled question after question, so that its texts keep their room
};

// Each byte of Windows-1251 text as XML character data in UTF-8. The writer sees no control
// byte but the tab (ReportUnwritable refuses the others), so the markup characters are all
// that need a reference.
using XmlBytes = ByteForm<8>;

std::array<XmlBytes, 256> makeXmlTable() {
    return MakeByteForms<8>([](char c) {
        return std::string(c == '&' ? "&amp;" : c == '<' ? "&lt;" : c == '>' ? "&gt;" : "");
    });
}

// The longest form of one byte: "&amp;".
constexpr std::size_t kXmlRoom = 5;

// Windows-1251 text as XML character data, into room for kXmlRoom bytes a byte and three more;
// returns the end.
char* putXmlText(char* out, std::string_view cp1251) {
    static const std::array<XmlBytes, 256> table = makeXmlTable();
    return PutThroughForms<'&', '<', '>'>(table, out, cp1251);
}

bool hasEdgeBlank(std::string_view s) {
    return !s.empty() && (IsBlankByte(s.front()) || IsBlankByte(s.back()));
}

} // namespace

namespace {

Conversion readMoodleXml(std::string_view bytes, const QuestionSink* each) {
    Conversion out;
    std::string converted;
    // The reader asks about places in file order: no list of lines as long as the file.
    const SourceText source(ExchangeTextAsUtf8(bytes, converted, out.diagnostics),
                            SourceText::Lines::Counted);
    // Character data that comes first in an element is kept in the element rather than in a
    // node of its own: a question bank takes far fewer nodes.
    pugi::xml_document document;
    const std::string_view text = source.Text();
    const pugi::xml_parse_result parsed =
        document.load_buffer(text.data(), text.size(),
                             pugi::parse_default | pugi::parse_embed_pcdata, pugi::encoding_utf8);
    if (!parsed) {
        const auto at = static_cast<std::size_t>(std::max<std::ptrdiff_t>(parsed.offset, 0));
        out.diagnostics.push_back(
            source.At(std::min(at, text.size()), Severity::Error,
                      "файл не читается как XML: " + parseErrorText(parsed.status) +
                          ": ни один вопрос не перенесён"));
        return out;
    }
    const pugi::xml_node quiz = document.child("quiz");
    if (!quiz) {
        out.diagnostics.push_back(
            {1, 0, Severity::Error, "в файле нет элемента <quiz>: это не вопросы Moodle в XML"});
        return out;
    }
    XmlReader(source, out, each).Run(quiz);
    SummariseRepeats(out.diagnostics);
    return out;
}

} // namespace

Conversion ReadMoodleXml(std::string_view bytes) {
    return readMoodleXml(bytes, nullptr);
}

Conversion ReadMoodleXmlEach(std::string_view bytes, const QuestionSink& each) {
    return readMoodleXml(bytes, &each);
}

void StartMoodleXml(Conversion& out) {
    out.text += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<quiz>\n";
}

void WriteMoodleXmlQuestion(const ExchangeQuestion& q, Conversion& out) {
    ++out.found;
    if (!ReportUnwritable(q, out.diagnostics)) {
        return;
    }
    const Label label = Label::FromCp1251(q.question);
    ReportEdgeBlanks(q, label, "Moodle", hasEdgeBlank, out);
    ReportNameCut(q, label, out);
    if (q.RightCount() > 1) {
        AddRepeating(out, Repeating::SeveralRight, QuotesPlainly(q.question), q.line + 1,
                     Severity::Note, [&] {
                         return label.Text() + ": верных ответов " +
                                std::to_string(q.RightCount()) + ", каждый записан с полным весом";
                     });
    }
    // Made in one piece, laid out as pugixml saves a document with a two-blank indent, so that
    // a file reads the same as Moodle's own export; room for the longest form of each text.
    std::size_t room = 1024;
    for (const std::string* text :
         {&q.info, &q.question, &q.answers[0], &q.answers[1], &q.answers[2], &q.answers[3]}) {
        room += kXmlRoom * text->size() + 8;
    }
    room += kXmlRoom * q.question.size();
    const std::size_t start = out.text.size();
    out.text.resize(start + room);
    char* p = out.text.data() + start;
    p = PutBytes(p, "<question type=\"multichoice\">\n  <name>\n    <text>");
    p = putXmlText(p, q.info.empty() ? q.question : q.info);
    p = PutBytes(p, "</text>\n  </name>\n  <questiontext format=\"plain_text\">\n    <text>");
    p = putXmlText(p, q.question);
    p = PutBytes(p, "</text>\n  </questiontext>\n"
                    "  <defaultgrade>1</defaultgrade>\n"
                    "  <penalty>0</penalty>\n"
                    "  <hidden>0</hidden>\n"
                    "  <single>true</single>\n"
                    "  <shuffleanswers>0</shuffleanswers>\n"
                    "  <answernumbering>123</answernumbering>\n");
    for (std::size_t k = 0; k < 4; ++k) {
        p = PutBytes(p, q.right[k] ? "  <answer fraction=\"100\" format=\"plain_text\">\n    <text>"
                                   : "  <answer fraction=\"0\" format=\"plain_text\">\n    <text>");
        p = putXmlText(p, q.answers[k]);
        p = PutBytes(p, "</text>\n  </answer>\n");
    }
    p = PutBytes(p, "</question>\n");
    out.text.resize(static_cast<std::size_t>(p - out.text.data()));
    ++out.written;
}

void EndMoodleXml(Conversion& out) {
    out.text += "</quiz>\n";
}

Conversion WriteMoodleXml(const std::vector<ExchangeQuestion>& questions) {
    Conversion out;
    out.text.reserve(questions.size() * 900 + 64);
    StartMoodleXml(out);
    for (const ExchangeQuestion& q : questions) {
        WriteMoodleXmlQuestion(q, out);
    }
    EndMoodleXml(out);
    SummariseRepeats(out.diagnostics);
    return out;
}

} // namespace examora::formats
