// SPDX-License-Identifier: GPL-3.0-or-later
#include "moodlexml.h"

#include "sourcetext.h"
#include "textcarry.h"
#include "unicode1251.h"

#include <pugixml.hpp>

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

// The text of an element: its character data and CDATA sections, in order.
std::string elementText(const pugi::xml_node& node) {
    std::string text;
    for (const pugi::xml_node& child : node.children()) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
            text += child.value();
        }
    }
    return text;
}

// The offset in the source where the text of an element starts.
std::size_t textOffset(const pugi::xml_node& node) {
    for (const pugi::xml_node& child : node.children()) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
            return static_cast<std::size_t>(std::max<std::ptrdiff_t>(child.offset_debug(), 0));
        }
    }
    return static_cast<std::size_t>(std::max<std::ptrdiff_t>(node.offset_debug(), 0));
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

    // The test text of <text> inside node, in the given format; nullopt after a report.
    std::optional<std::string> TestText(const pugi::xml_node& node, TextFormat format,
                                        bool isAnswer, const Label& label) {
        const pugi::xml_node textNode = node.child("text");
        return Carry(elementText(textNode), textOffset(textNode), format, isAnswer, label);
    }

    // Reports point at the start of the text: pugixml keeps no place for each character.
    std::optional<std::string> Carry(const std::string& value, std::size_t from, TextFormat format,
                                     bool isAnswer, const Label& label) {
        if (format != TextFormat::Html && value.find('\n') == std::string::npos &&
            value.find('\r') == std::string::npos) {
            if (auto bytes = PlainTestText(Trim(value), isAnswer)) {
                return bytes;
            }
        }
        CarriedText text;
        for (std::size_t i = 0; i < value.size();) {
            char32_t c = 0;
            const std::size_t n = DecodeUtf8(value, i, c);
            if (n == 0) {
                m_out.diagnostics.push_back(m_src.AtLine(
                    from, Severity::Error,
                    label.Text() + ": байты не в кодировке UTF-8: вопрос не перенесён"));
                return std::nullopt;
            }
            text.Push(c, from);
            i += n;
        }
        if (format == TextFormat::Html) {
            m_htmlLost = text.StripHtml() || m_htmlLost;
        } else if (text.JoinLines()) {
            m_joined = true;
        }
        return ToTestText(text, isAnswer, m_src, m_out.diagnostics, label);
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
        const std::string name = elementText(node.child("name").child("text"));
        if (type == "category") {
            m_out.diagnostics.push_back(m_src.AtLine(
                At(node), Severity::Note,
                "категория «" +
                    std::string(Trim(elementText(node.child("category").child("text")))) +
                    "» не переносится: в тесте нет категорий"));
            return;
        }
        ++m_out.found;
        const pugi::xml_node questionText = node.child("questiontext");
        const std::string questionValue = elementText(questionText.child("text"));
        Label label = Label::FromUtf8(Trim(name).empty() ? std::string_view(questionValue)
                                                         : std::string_view(name));
        label.SetHtml(true);
        if (type != "multichoice") {
            Skip(node, label, typeName(type) + "; переносятся только вопросы с выбором ответа");
            return;
        }
        const auto questionFormat = FormatAttribute(questionText, TextFormat::Html, label);
        if (!questionFormat) {
            return;
        }
        std::vector<pugi::xml_node> answers;
        for (const pugi::xml_node& answer : node.children("answer")) {
            answers.push_back(answer);
        }
        if (answers.size() != 4) {
            Skip(node, label,
                 "ответов " + std::to_string(answers.size()) + ", а в тесте их ровно четыре");
            return;
        }
        ExchangeQuestion q;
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
        auto question = TestText(questionText, *questionFormat, false, label);
        if (!question) {
            return;
        }
        if (question->empty()) {
            Skip(questionText, label, "пустой текст вопроса");
            return;
        }
        q.question = std::move(*question);
        bool feedback = !IsBlank(elementText(node.child("generalfeedback").child("text"))) ||
                        node.child("hint");
        for (std::size_t k = 0; k < 4; ++k) {
            const auto format = FormatAttribute(answers[k], *questionFormat, label);
            if (!format) {
                return;
            }
            auto answer = TestText(answers[k], *format, true, label);
            if (!answer) {
                return;
            }
            if (answer->empty()) {
                Skip(answers[k], label, "ответ " + std::to_string(k + 1) + " пуст");
                return;
            }
            q.answers[k] = std::move(*answer);
            feedback =
                feedback || !IsBlank(elementText(answers[k].child("feedback").child("text")));
        }
        // A question without an info line is written with its text as the name; such a name is
        // no info line.
        auto info = Carry(name, textOffset(node.child("name").child("text")), TextFormat::Plain,
                          false, label);
        if (!info) {
            return;
        }
        if (*info != q.question) {
            q.info = std::move(*info);
        }

        if (!isTrue(Trim(node.child_value("single"))) && node.child("single")) {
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
        if (node.find_node(
                [](const pugi::xml_node& n) { return std::strcmp(n.name(), "file") == 0; })) {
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
};

class StringWriter : public pugi::xml_writer {
  public:
    explicit StringWriter(std::string& out) : m_out(out) {}
    void write(const void* data, std::size_t size) override {
        m_out.append(static_cast<const char*>(data), size);
    }

  private:
    std::string& m_out;
};

void addText(pugi::xml_node parent, const char* element, std::string_view cp1251, bool withFormat) {
    pugi::xml_node node = parent.append_child(element);
    if (withFormat) {
        node.append_attribute("format") = "plain_text";
    }
    std::string utf8;
    AppendCp1251AsUtf8(utf8, cp1251);
    node.append_child("text").text().set(utf8.c_str());
}

void addValue(pugi::xml_node parent, const char* element, const char* value) {
    parent.append_child(element).text().set(value);
}

bool hasEdgeBlank(std::string_view s) {
    return !s.empty() && (IsBlankByte(s.front()) || IsBlankByte(s.back()));
}

} // namespace

namespace {

Conversion readMoodleXml(std::string_view bytes, const QuestionSink* each) {
    Conversion out;
    std::string converted;
    const SourceText source(ExchangeTextAsUtf8(bytes, converted, out.diagnostics));
    pugi::xml_document document;
    const std::string_view text = source.Text();
    const pugi::xml_parse_result parsed =
        document.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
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
    ReportEdgeBlanks(q, label, "Moodle", hasEdgeBlank, out.diagnostics);
    ReportNameCut(q, label, out.diagnostics);
    if (q.RightCount() > 1) {
        out.diagnostics.push_back({q.line + 1, 0, Severity::Note,
                                   label.Text() + ": верных ответов " +
                                       std::to_string(q.RightCount()) +
                                       ", каждый записан с полным весом"});
    }
    // One question at a time, so that the document never holds the whole test.
    pugi::xml_document document;
    pugi::xml_node question = document.append_child("question");
    question.append_attribute("type") = "multichoice";
    addText(question, "name", q.info.empty() ? q.question : q.info, false);
    addText(question, "questiontext", q.question, true);
    addValue(question, "defaultgrade", "1");
    addValue(question, "penalty", "0");
    addValue(question, "hidden", "0");
    addValue(question, "single", "true");
    addValue(question, "shuffleanswers", "0");
    addValue(question, "answernumbering", "123");
    for (std::size_t k = 0; k < 4; ++k) {
        pugi::xml_node answer = question.append_child("answer");
        answer.append_attribute("fraction") = q.right[k] ? "100" : "0";
        answer.append_attribute("format") = "plain_text";
        std::string utf8;
        AppendCp1251AsUtf8(utf8, q.answers[k]);
        answer.append_child("text").text().set(utf8.c_str());
    }
    StringWriter writer(out.text);
    document.save(writer, "  ", pugi::format_default | pugi::format_no_declaration,
                  pugi::encoding_utf8);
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
