// SPDX-License-Identifier: GPL-3.0-or-later
#include "moodlexml.h"

#include "sourcetext.h"
#include "textcarry.h"
#include "unicode1251.h"

#include <libxml/parser.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <optional>

namespace examora::formats {

namespace {

// libxml2's own descriptions are English; a teacher gets these. The state says where the parser
// was when the code alone does not.
std::string parseErrorText(int code, xmlParserInputState state, bool rootSeen, int openElements) {
    // The parser names the end of the file for anything left open there.
    if (code == XML_ERR_DOCUMENT_END && state != XML_PARSER_CDATA_SECTION &&
        state != XML_PARSER_COMMENT && state != XML_PARSER_PI && state != XML_PARSER_START_TAG &&
        state != XML_PARSER_END_TAG) {
        return !rootSeen          ? "в файле нет ни одного элемента"
               : openElements > 0 ? "закрывающий тег не совпадает с открывающим или не закрыт"
                                  : "после закрытия первого элемента в файле есть ещё что-то, "
                                    "кроме комментариев";
    }
    switch (code) {
    case XML_ERR_NO_MEMORY:
        return "не хватило памяти, чтобы прочитать файл";
    case XML_ERR_DOCUMENT_START:
    case XML_ERR_DOCUMENT_EMPTY:
        return "в файле нет ни одного элемента";
    case XML_ERR_INVALID_CHAR:
        return "знак, которого не может быть в XML (управляющий знак или байты не в кодировке "
               "UTF-8)";
    case XML_ERR_INVALID_HEX_CHARREF:
    case XML_ERR_INVALID_DEC_CHARREF:
    case XML_ERR_INVALID_CHARREF:
        return "испорчена ссылка на знак «&#…;»";
    case XML_ERR_ENTITYREF_SEMICOL_MISSING:
        return "после ссылки «&…» нет точки с запятой (знак «&» пишется «&amp;»)";
    case XML_ERR_LT_IN_ATTRIBUTE:
    case XML_ERR_ATTRIBUTE_NOT_STARTED:
    case XML_ERR_ATTRIBUTE_NOT_FINISHED:
    case XML_ERR_ATTRIBUTE_WITHOUT_VALUE:
    case XML_ERR_ATTRIBUTE_REDEFINED:
        return "испорчен атрибут тега";
    case XML_ERR_TAG_NAME_MISMATCH:
    case XML_ERR_TAG_NOT_FINISHED:
        return "закрывающий тег не совпадает с открывающим или не закрыт";
    case XML_ERR_LTSLASH_REQUIRED:
        return "испорчен закрывающий тег";
    case XML_ERR_COMMENT_NOT_FINISHED:
        return "испорчен комментарий «<!--…-->»";
    case XML_ERR_CDATA_NOT_FINISHED:
        return "не закрыт раздел «<![CDATA[…]]>»";
    case XML_ERR_PI_NOT_STARTED:
    case XML_ERR_PI_NOT_FINISHED:
    case XML_ERR_XMLDECL_NOT_STARTED:
    case XML_ERR_XMLDECL_NOT_FINISHED:
    case XML_ERR_RESERVED_XML_NAME:
        return "испорчено объявление «<?…?>»";
    default:
        break;
    }
    switch (state) {
    case XML_PARSER_START:
        return "испорчено объявление «<?…?>»";
    case XML_PARSER_ATTRIBUTE_VALUE:
        return "испорчен атрибут тега";
    case XML_PARSER_START_TAG:
        return "испорчен открывающий тег";
    case XML_PARSER_END_TAG:
        return "испорчен закрывающий тег";
    case XML_PARSER_DTD:
        return "испорчено объявление «<!DOCTYPE…>»";
    case XML_PARSER_COMMENT:
        return "испорчен комментарий «<!--…-->»";
    case XML_PARSER_PI:
        return "испорчено объявление «<?…?>»";
    case XML_PARSER_CDATA_SECTION:
        return "не закрыт раздел «<![CDATA[…]]>»";
    case XML_PARSER_CONTENT:
        return "испорчен текст между тегами";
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

// The character data of an element, taken as the format has always been read: each run of
// text between two pieces of markup that is more than blanks, and each CDATA section, joined
// in their order.
struct Sections {
    std::string value;
    std::size_t firstLength = 0; // of the first section alone
    std::optional<std::size_t> firstAt;

    void Clear() {
        value.clear();
        firstLength = 0;
        firstAt.reset();
    }
    void Ended(std::size_t at) {
        if (!firstAt) {
            firstAt = at;
            firstLength = value.size();
        }
    }
    std::string_view First() const { return std::string_view(value).substr(0, firstLength); }
};

// An element of a question that the reader looks at. One that is missing stands at the start
// of the file, as its findings always have.
struct Element {
    bool present = false;
    std::size_t at = 0; // its name
    Sections text;      // its own character data: <text> and <single> only

    void Clear() {
        present = false;
        at = 0;
        text.Clear();
    }
    // Where its text starts: the first section, else the element.
    std::size_t TextAt() const { return text.firstAt.value_or(at); }
};

struct AnswerParts {
    Element element, text, feedback, feedbackText;
    std::optional<std::string> format;
    std::string fraction;

    void Clear() {
        for (Element* e : {&element, &text, &feedback, &feedbackText}) {
            e->Clear();
        }
        format.reset();
        fraction.clear();
    }
};

// The parts of one question: the first child of each name, and every answer (the first four
// kept), with the <text> of each and whether a file is attached anywhere inside.
struct QuestionParts {
    std::size_t at = 0;
    std::string type;
    Element name, nameText, questionText, questionTextText, generalFeedback, generalFeedbackText,
        hint, single, category, categoryText;
    std::optional<std::string> questionFormat;
    std::array<AnswerParts, 4> answers;
    std::size_t answerCount = 0;
    bool file = false;

    void Clear() {
        at = 0;
        type.clear();
        for (Element* e : {&name, &nameText, &questionText, &questionTextText, &generalFeedback,
                           &generalFeedbackText, &hint, &single, &category, &categoryText}) {
            e->Clear();
        }
        questionFormat.reset();
        for (AnswerParts& a : answers) {
            a.Clear();
        }
        answerCount = 0;
        file = false;
    }
};

bool isTrue(std::string_view value) {
    return value == "true" || value == "1";
}

// Blanks as the format's readers have always skipped them between pieces of markup.
bool isXmlBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// What an open element inside a question is to the reader.
enum class Role {
    Other,
    Name,
    QuestionText,
    GeneralFeedback,
    Category,
    Answer,
    Feedback,
    Text,   // the <text> of one of the above: its character data is kept
    Single, // the same
};

struct Open {
    Role role = Role::Other;
    Element* element = nullptr;
    int answer = -1; // Answer, Feedback and their <text>
};

// Takes the questions out of a Moodle XML file as libxml2's streaming parser reports its
// pieces: one question's parts are held at a time and turned into a test question where the
// question closes. Places come from where the parser stands in the source at each piece.
class XmlReader {
  public:
    XmlReader(const SourceText& source, Conversion& out, const QuestionSink* each)
        : m_src(source), m_text(source.Text()), m_out(out), m_each(each) {}

    // False after a report that the file is no XML.
    bool Run();

  private:
    // The handlers libxml2 calls; the user data is the reader.
    static void onStart(void* self, const xmlChar* localName, const xmlChar* prefix,
                        const xmlChar* /*uri*/, int /*namespaces*/, const xmlChar** /*declared*/,
                        int attributeCount, int /*defaulted*/, const xmlChar** attributes) {
        static_cast<XmlReader*>(self)->Start(reinterpret_cast<const char*>(prefix),
                                             reinterpret_cast<const char*>(localName),
                                             attributeCount, attributes);
    }
    static void onEnd(void* self, const xmlChar* /*localName*/, const xmlChar* /*prefix*/,
                      const xmlChar* /*uri*/) {
        static_cast<XmlReader*>(self)->End();
    }
    static void onCharacters(void* self, const xmlChar* text, int length) {
        static_cast<XmlReader*>(self)->Characters(reinterpret_cast<const char*>(text), length);
    }
    static void onCdata(void* self, const xmlChar* text, int length) {
        static_cast<XmlReader*>(self)->Cdata(reinterpret_cast<const char*>(text), length);
    }
    static void onComment(void* self, const xmlChar* /*text*/) {
        static_cast<XmlReader*>(self)->SkippedMarkup("-->");
    }
    static void onInstruction(void* self, const xmlChar* /*target*/, const xmlChar* /*data*/) {
        static_cast<XmlReader*>(self)->SkippedMarkup("?>");
    }
    static xmlEntityPtr onEntity(void* self, const xmlChar* name) {
        return static_cast<XmlReader*>(self)->Entity(reinterpret_cast<const char*>(name));
    }
    static void onError(void* self, xmlErrorPtr error) {
        static_cast<XmlReader*>(self)->Error(*error);
    }

    // Where the parser stands in the source.
    std::size_t Here() const {
        const xmlParserInputPtr input = m_parser->input;
        if (input == nullptr) {
            return m_text.size();
        }
        return std::min(static_cast<std::size_t>(input->consumed) +
                            static_cast<std::size_t>(input->cur - input->base),
                        m_text.size());
    }
    std::size_t OffsetOf(const char* inParserBuffer) const {
        const xmlParserInputPtr input = m_parser->input;
        return static_cast<std::size_t>(input->consumed) +
               static_cast<std::size_t>(inParserBuffer -
                                        reinterpret_cast<const char*>(input->base));
    }

    void Start(const char* prefix, const char* localName, int attributeCount,
               const xmlChar** attributes);
    void End();
    void Characters(const char* text, int length);
    void Cdata(const char* text, int length);
    void SkippedMarkup(std::string_view end);
    xmlEntityPtr Entity(const char* name);
    void Error(const xmlError& error);

    // The run of text being read ends at a piece of markup: one of blanks only is dropped.
    void EndRun();
    void EndCdata();
    void EndSection() {
        EndRun();
        EndCdata();
    }
    Open RoleOf(const char* name, const Open& parent);

    void Skip(std::size_t at, const Label& label, const std::string& why) {
        m_out.diagnostics.push_back(
            m_src.AtLine(at, Severity::Error, label.Text() + ": " + why + ": не перенесён"));
    }
    void Warn(std::size_t at, const Label& label, const std::string& what) {
        m_out.diagnostics.push_back(
            m_src.AtLine(at, Severity::Warning, label.Text() + ": " + what));
    }
    bool Carry(std::string_view value, std::size_t from, TextFormat format, bool isAnswer,
               const Label& label, std::string& into);
    std::optional<TextFormat> FormatOf(const std::optional<std::string>& attribute, std::size_t at,
                                       TextFormat fallback, const Label& label);
    void Question();

    const SourceText& m_src;
    std::string_view m_text;
    Conversion& m_out;
    const QuestionSink* m_each; // null: the questions are kept in m_out
    xmlParserCtxtPtr m_parser = nullptr;

    int m_depth = 0; // elements open
    bool m_rootSeen = false;
    bool m_quiz = false; // the first element is <quiz>
    bool m_inQuestion = false;
    std::vector<Open> m_open;   // inside a question, below it
    Sections* m_keep = nullptr; // where the character data being read goes
    // The run of text being read, where it starts in the source and in m_keep.
    bool m_inRun = false;
    std::size_t m_runAt = 0;
    std::size_t m_runFrom = 0;
    std::size_t m_afterMarkup = 0; // where the last piece of markup ends
    // The CDATA section being read: where its text starts and where the last piece ended.
    bool m_inCdata = false;
    std::size_t m_cdataAt = 0;
    std::size_t m_cdataEnd = 0;
    bool m_cdataCr = false; // the last piece ended with a CR, made a line feed

    // A reference to an entity other than the five of XML is text as written: nothing is ever
    // expanded, so no declaration can make the text grow.
    xmlEntity m_verbatim{};
    std::string m_verbatimText;

    std::optional<xmlError> m_error; // the first fatal one
    xmlParserInputState m_errorState = XML_PARSER_EOF;
    std::size_t m_errorAt = 0;

    QuestionParts m_parts;
    bool m_joined = false;   // a line break inside one of the question's texts became a blank
    bool m_htmlLost = false; // markup that showed something was taken off
    ExchangeQuestion
        m_question; // filled question after question, so that its texts keep their room
};

bool XmlReader::Run() {
    xmlInitParser();
    xmlSAXHandler handler{};
    handler.initialized = XML_SAX2_MAGIC;
    handler.startElementNs = onStart;
    handler.endElementNs = onEnd;
    handler.characters = onCharacters;
    handler.cdataBlock = onCdata;
    handler.comment = onComment;
    handler.processingInstruction = onInstruction;
    handler.getEntity = onEntity;
    handler.serror = onError;
    m_parser = xmlCreatePushParserCtxt(&handler, this, nullptr, 0, nullptr);
    if (m_parser == nullptr) {
        m_out.diagnostics.push_back(
            {1, 0, Severity::Error,
             "файл не читается как XML: " +
                 parseErrorText(XML_ERR_NO_MEMORY, XML_PARSER_START, false, 0) +
                 ": ни один вопрос не перенесён"});
        return false;
    }
    // The text is UTF-8 already (ExchangeTextAsUtf8), whatever its declaration says; no file
    // or address named in it is ever fetched; libxml2 prints nothing.
    xmlCtxtUseOptions(m_parser, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING |
                                    XML_PARSE_IGNORE_ENC | XML_PARSE_HUGE);
    m_verbatim.type = XML_ENTITY_DECL;
    m_verbatim.etype = XML_INTERNAL_PREDEFINED_ENTITY;
    // Handed over in pieces, so that the parser holds a piece, not a copy of the file.
    constexpr std::size_t kChunk = std::size_t{64} * 1024;
    for (std::size_t at = 0; at < m_text.size() && !m_error; at += kChunk) {
        const std::size_t n = std::min(kChunk, m_text.size() - at);
        xmlParseChunk(m_parser, m_text.data() + at, static_cast<int>(n), 0);
    }
    if (!m_error) {
        xmlParseChunk(m_parser, nullptr, 0, 1);
    }
    const bool wellFormed = m_parser->wellFormed != 0 && !m_error;
    // A DOCTYPE's entity declarations leave a document of the parser's own behind, even with
    // the handlers here: it is the caller's to free.
    if (m_parser->myDoc != nullptr) {
        xmlFreeDoc(m_parser->myDoc);
        m_parser->myDoc = nullptr;
    }
    xmlFreeParserCtxt(m_parser);
    m_parser = nullptr;
    if (!wellFormed) {
        m_out.diagnostics.push_back(
            m_src.At(m_errorAt, Severity::Error,
                     "файл не читается как XML: " +
                         (m_error ? parseErrorText(m_error->code, m_errorState, m_rootSeen, m_depth)
                                  : std::string("файл испорчен")) +
                         ": ни один вопрос не перенесён"));
        return false;
    }
    if (!m_quiz) {
        m_out.diagnostics.push_back(
            {1, 0, Severity::Error, "в файле нет элемента <quiz>: это не вопросы Moodle в XML"});
        return false;
    }
    return true;
}

void XmlReader::Error(const xmlError& error) {
    if (error.level != XML_ERR_FATAL || m_error) {
        return;
    }
    m_error = error;
    m_errorState = m_parser->instate;
    m_errorAt = Here();
    // A mismatch is found past the closing tag, a section left open at the end of the file:
    // the report points at the tag's name, at the section's start.
    const auto back = [&](std::string_view from, std::size_t skip) {
        const std::size_t open = m_text.rfind(from, m_errorAt - 1);
        if (open != std::string_view::npos) {
            m_errorAt = open + skip;
        }
    };
    if (m_errorAt > 0 && error.code == XML_ERR_TAG_NAME_MISMATCH) {
        back("</", 2);
    } else if (m_errorAt > 0 && m_errorState == XML_PARSER_CDATA_SECTION) {
        back("<![CDATA[", 0);
    }
    xmlStopParser(m_parser);
}

xmlEntityPtr XmlReader::Entity(const char* name) {
    m_verbatimText = '&';
    m_verbatimText += name;
    m_verbatimText += ';';
    m_verbatim.name = reinterpret_cast<const xmlChar*>(name);
    m_verbatim.content = reinterpret_cast<xmlChar*>(m_verbatimText.data());
    m_verbatim.orig = m_verbatim.content;
    m_verbatim.length = static_cast<int>(m_verbatimText.size());
    return &m_verbatim;
}

void XmlReader::EndRun() {
    if (!m_inRun) {
        return;
    }
    m_inRun = false;
    std::size_t p = m_runAt;
    while (p < m_text.size() && isXmlBlank(m_text[p])) {
        ++p;
    }
    if (p < m_text.size() && m_text[p] == '<') {
        m_keep->value.resize(m_runFrom);
    } else {
        m_keep->Ended(m_runAt);
    }
}

void XmlReader::Characters(const char* text, int length) {
    if (m_keep == nullptr) {
        return;
    }
    EndCdata();
    if (!m_inRun) {
        m_inRun = true;
        m_runAt = m_afterMarkup;
        m_runFrom = m_keep->value.size();
    }
    m_keep->value.append(text, static_cast<std::size_t>(length));
}

void XmlReader::Cdata(const char* text, int length) {
    EndRun();
    if (m_keep == nullptr) {
        return;
    }
    const std::size_t at = OffsetOf(text);
    // A long section comes in pieces, each starting where the last one ended.
    if (!m_inCdata || at != m_cdataEnd) {
        EndCdata();
        m_inCdata = true;
        m_cdataAt = at;
        m_cdataCr = false;
    }
    const auto n = static_cast<std::size_t>(length);
    m_cdataEnd = at + n;
    // The parser hands a section over as it stands; line ends become line feeds as everywhere
    // else in XML, also a CR LF split between two pieces.
    std::string& into = m_keep->value;
    if (std::memchr(text, '\r', n) == nullptr && !(m_cdataCr && n > 0 && text[0] == '\n')) {
        into.append(text, n);
        m_cdataCr = false;
        return;
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (text[i] == '\n' && m_cdataCr) {
            m_cdataCr = false;
            continue;
        }
        m_cdataCr = text[i] == '\r';
        into += m_cdataCr ? '\n' : text[i];
    }
}

void XmlReader::EndCdata() {
    if (!m_inCdata) {
        return;
    }
    m_inCdata = false;
    m_keep->Ended(m_cdataAt);
    const std::size_t end = m_text.find("]]>", m_cdataEnd);
    m_afterMarkup = end == std::string_view::npos ? Here() : end + 3;
}

// A comment or instruction inside kept text ends a run; where it ends is found in the source.
void XmlReader::SkippedMarkup(std::string_view end) {
    EndSection();
    if (m_keep == nullptr) {
        return;
    }
    const std::size_t start = m_text.find('<', m_afterMarkup);
    const std::size_t found = start == std::string_view::npos ? start : m_text.find(end, start + 2);
    m_afterMarkup = found == std::string_view::npos ? Here() : found + end.size();
}

Open XmlReader::RoleOf(const char* name, const Open& parent) {
    const std::string_view n(name);
    QuestionParts& p = m_parts;
    const auto first = [](Element& e, Role role, int answer = -1) {
        return e.present ? Open{} : Open{role, &e, answer};
    };
    switch (parent.role) {
    case Role::Other:
        if (m_open.empty()) { // a child of the question
            if (n == "name") {
                return first(p.name, Role::Name);
            }
            if (n == "questiontext") {
                return first(p.questionText, Role::QuestionText);
            }
            if (n == "generalfeedback") {
                return first(p.generalFeedback, Role::GeneralFeedback);
            }
            if (n == "hint") {
                return first(p.hint, Role::Other);
            }
            if (n == "single") {
                return first(p.single, Role::Single);
            }
            if (n == "category") {
                return first(p.category, Role::Category);
            }
            if (n == "answer") {
                const std::size_t k = p.answerCount++;
                return k < p.answers.size()
                           ? Open{Role::Answer, &p.answers[k].element, static_cast<int>(k)}
                           : Open{};
            }
        }
        return {};
    case Role::Name:
        return n == "text" ? first(p.nameText, Role::Text) : Open{};
    case Role::QuestionText:
        return n == "text" ? first(p.questionTextText, Role::Text) : Open{};
    case Role::GeneralFeedback:
        return n == "text" ? first(p.generalFeedbackText, Role::Text) : Open{};
    case Role::Category:
        return n == "text" ? first(p.categoryText, Role::Text) : Open{};
    case Role::Answer: {
        AnswerParts& a = p.answers[static_cast<std::size_t>(parent.answer)];
        if (n == "text") {
            return first(a.text, Role::Text, parent.answer);
        }
        return n == "feedback" ? first(a.feedback, Role::Feedback, parent.answer) : Open{};
    }
    case Role::Feedback:
        return n == "text" ? first(p.answers[static_cast<std::size_t>(parent.answer)].feedbackText,
                                   Role::Text, parent.answer)
                           : Open{};
    case Role::Text:
    case Role::Single:
        return {};
    }
    return {};
}

void XmlReader::Start(const char* prefix, const char* localName, int attributeCount,
                      const xmlChar** attributes) {
    EndSection();
    // The parser stands on the tag's closing ">" or "/>"; no "<" can be inside a tag.
    const std::size_t end = Here();
    const std::size_t open = m_text.rfind('<', end);
    const std::size_t at = open == std::string_view::npos ? 0 : open + 1;
    m_afterMarkup = end + (end < m_text.size() && m_text[end] == '/' ? 2 : 1);
    const int depth = m_depth++;
    // Names as written, a prefix too: the format has no namespaces.
    std::string prefixed;
    const char* name = localName;
    if (prefix != nullptr) {
        prefixed.assign(prefix).append(":").append(localName);
        name = prefixed.c_str();
    }
    // Five pointers an attribute: its name, prefix, namespace, value and the value's end.
    const auto attribute = [&](std::string_view wanted) -> std::optional<std::string_view> {
        for (int i = 0; i < attributeCount; ++i) {
            const xmlChar* const* a = attributes + std::ptrdiff_t{5} * i;
            if (a[1] == nullptr && wanted == reinterpret_cast<const char*>(a[0])) {
                return std::string_view(reinterpret_cast<const char*>(a[3]),
                                        static_cast<std::size_t>(a[4] - a[3]));
            }
        }
        return std::nullopt;
    };
    if (depth == 0) {
        m_rootSeen = true;
        m_quiz = std::strcmp(name, "quiz") == 0;
        return;
    }
    if (!m_inQuestion) {
        if (depth == 1 && m_quiz && std::strcmp(name, "question") == 0) {
            m_inQuestion = true;
            m_parts.Clear();
            m_parts.at = at;
            m_parts.type = attribute("type").value_or("");
        }
        return;
    }
    if (std::strcmp(name, "file") == 0) {
        m_parts.file = true;
    }
    const Open parent = m_open.empty() ? Open{} : m_open.back();
    const bool inside = m_open.empty() || parent.element != nullptr;
    Open role = inside ? RoleOf(name, parent) : Open{};
    if (role.element != nullptr) {
        role.element->present = true;
        role.element->at = at;
        if (role.role == Role::QuestionText || role.role == Role::Answer) {
            const std::optional<std::string_view> format = attribute("format");
            std::optional<std::string>& into =
                role.role == Role::QuestionText
                    ? m_parts.questionFormat
                    : m_parts.answers[static_cast<std::size_t>(role.answer)].format;
            if (format) {
                into = std::string(*format);
            }
        }
        if (role.role == Role::Answer) {
            m_parts.answers[static_cast<std::size_t>(role.answer)].fraction =
                attribute("fraction").value_or("");
        }
    }
    m_open.push_back(role);
    m_keep = (role.role == Role::Text || role.role == Role::Single) && role.element != nullptr
                 ? &role.element->text
                 : nullptr;
}

void XmlReader::End() {
    EndSection();
    m_afterMarkup = Here();
    --m_depth;
    if (!m_inQuestion) {
        return;
    }
    if (m_open.empty()) {
        m_inQuestion = false;
        Question();
        return;
    }
    m_open.pop_back();
    m_keep = nullptr;
    if (!m_open.empty()) {
        const Open& o = m_open.back();
        if ((o.role == Role::Text || o.role == Role::Single) && o.element != nullptr) {
            m_keep = &o.element->text;
        }
    }
}

// Reports point at the start of the text: no place is kept for each character. A line break
// is a control byte, which sends the plain way to the careful one.
bool XmlReader::Carry(std::string_view value, std::size_t from, TextFormat format, bool isAnswer,
                      const Label& label, std::string& into) {
    if (format != TextFormat::Html && PlainTestText(Trim(value), isAnswer, false, into)) {
        return true;
    }
    CarriedText text;
    for (std::size_t i = 0; i < value.size();) {
        char32_t c = 0;
        const std::size_t n = DecodeUtf8(value, i, c);
        if (n == 0) {
            m_out.diagnostics.push_back(
                m_src.AtLine(from, Severity::Error,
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

std::optional<TextFormat> XmlReader::FormatOf(const std::optional<std::string>& attribute,
                                              std::size_t at, TextFormat fallback,
                                              const Label& label) {
    if (!attribute) {
        return fallback;
    }
    if (auto format = formatOf(*attribute)) {
        return format;
    }
    Skip(at, label, "неизвестный формат текста «" + *attribute + "»");
    return std::nullopt;
}

void XmlReader::Question() {
    const QuestionParts& parts = m_parts;
    const std::string_view type = parts.type;
    const std::string_view name = parts.nameText.text.value;
    if (type == "category") {
        m_out.diagnostics.push_back(
            m_src.AtLine(parts.at, Severity::Note,
                         "категория «" + std::string(Trim(parts.categoryText.text.value)) +
                             "» не переносится: в тесте нет категорий"));
        return;
    }
    ++m_out.found;
    const std::string_view questionValue = parts.questionTextText.text.value;
    Label label = Label::FromUtf8(Trim(name).empty() ? questionValue : name);
    label.SetHtml(true);
    if (type != "multichoice") {
        Skip(parts.at, label, typeName(type) + "; переносятся только вопросы с выбором ответа");
        return;
    }
    const auto questionFormat =
        FormatOf(parts.questionFormat, parts.questionText.at, TextFormat::Html, label);
    if (!questionFormat) {
        return;
    }
    if (parts.answerCount != 4) {
        Skip(parts.at, label,
             "ответов " + std::to_string(parts.answerCount) + ", а в тесте их ровно четыре");
        return;
    }
    ExchangeQuestion& q = m_question;
    q.line = m_src.Line(parts.at);
    for (std::size_t k = 0; k < 4; ++k) {
        const std::string_view fraction = Trim(parts.answers[k].fraction);
        double weight = 0;
        if (!fraction.empty()) {
            const auto result =
                std::from_chars(fraction.data(), fraction.data() + fraction.size(), weight);
            if (result.ec != std::errc() || result.ptr != fraction.data() + fraction.size()) {
                Skip(parts.answers[k].element.at, label,
                     "вес ответа «" + std::string(fraction) + "» не число");
                return;
            }
        }
        if (weight != 0.0 && weight != 100.0) {
            Skip(parts.answers[k].element.at, label,
                 "частичный вес ответа (" + std::string(fraction) +
                     " %): в тесте ответ либо верен, либо нет");
            return;
        }
        q.right[k] = weight == 100.0;
    }
    if (q.RightCount() == 0) {
        Skip(parts.at, label, "нет верного ответа");
        return;
    }

    m_joined = false;
    m_htmlLost = false;
    if (!Carry(questionValue, parts.questionTextText.TextAt(), *questionFormat, false, label,
               q.question)) {
        return;
    }
    if (q.question.empty()) {
        Skip(parts.questionText.at, label, "пустой текст вопроса");
        return;
    }
    bool feedback = !IsBlank(parts.generalFeedbackText.text.value) || parts.hint.present;
    for (std::size_t k = 0; k < 4; ++k) {
        const AnswerParts& a = parts.answers[k];
        const auto format = FormatOf(a.format, a.element.at, *questionFormat, label);
        if (!format) {
            return;
        }
        if (!Carry(a.text.text.value, a.text.TextAt(), *format, true, label, q.answers[k])) {
            return;
        }
        if (q.answers[k].empty()) {
            Skip(a.element.at, label, "ответ " + std::to_string(k + 1) + " пуст");
            return;
        }
        feedback = feedback || !IsBlank(a.feedbackText.text.value);
    }
    // A question without an info line is written with its text as the name; such a name is
    // no info line.
    if (!Carry(name, parts.nameText.TextAt(), TextFormat::Plain, false, label, q.info)) {
        return;
    }
    if (q.info == q.question) {
        q.info.clear();
    }

    if (parts.single.present && !isTrue(Trim(parts.single.text.First()))) {
        Warn(parts.at, label,
             "в Moodle это вопрос с несколькими ответами (флажки); в тесте верен каждый ответ "
             "с весом 100 %");
    } else if (q.RightCount() > 1) {
        Warn(parts.at, label,
             "верных ответов " + std::to_string(q.RightCount()) +
                 ": каждый из них засчитывается верным");
    }
    if (m_joined) {
        Warn(parts.at, label,
             "перевод строки внутри текста заменён пробелом: в тесте текст занимает одну "
             "строку");
    }
    if (m_htmlLost) {
        Warn(parts.at, label, "текст в HTML: разметка удалена, знаки «&…;» раскрыты");
    }
    if (feedback) {
        Warn(parts.at, label, "отзывы и подсказки в тест не переносятся");
    }
    if (parts.file) {
        Warn(parts.at, label, "вложенные файлы (рисунки) в тест не переносятся");
    }
    if (m_each != nullptr) {
        (*m_each)(std::move(q));
    } else {
        m_out.questions.push_back(std::move(q));
    }
    ++m_out.written;
}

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
[[gnu::always_inline]] inline char* putXmlText(char* out, std::string_view cp1251) {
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
    const std::size_t before = out.diagnostics.size();
    if (!XmlReader(source, out, each).Run()) {
        // A file that is no XML to its end carries nothing, also what was read before the fault.
        out.diagnostics.erase(out.diagnostics.begin() + static_cast<std::ptrdiff_t>(before),
                              out.diagnostics.end() - 1);
        out.questions.clear();
        out.found = 0;
        out.written = 0;
        return out;
    }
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

void WriteMoodleXmlQuestion(const QuestionView& q, Conversion& out) {
    ++out.found;
    if (!ReportUnwritable(q, out.diagnostics)) {
        return;
    }
    const Label label = Label::FromCp1251(q.question);
    ReportEdgeBlanks(
        q, label, "Moodle", [](std::string_view s) { return hasEdgeBlank(s); }, out);
    ReportNameCut(q, label, out);
    if (q.RightCount() > 1) {
        AddRepeating(out, Repeating::SeveralRight, QuotesPlainly(q.question), q.line + 1,
                     Severity::Note, [&] {
                         return label.Text() + ": верных ответов " +
                                std::to_string(q.RightCount()) + ", каждый записан с полным весом";
                     });
    }
    // Made in one piece with a two-blank indent, so that a file reads like Moodle's own export;
    // room for the longest form of each text.
    std::size_t room = 1024;
    for (const std::string_view text :
         {q.info, q.question, q.answers[0], q.answers[1], q.answers[2], q.answers[3]}) {
        room += kXmlRoom * text.size() + 8;
    }
    room += kXmlRoom * q.question.size();
    char* const start = RoomFor(out.room, room);
    char* p = start;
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
    out.text.append(start, static_cast<std::size_t>(p - start));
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
        WriteMoodleXmlQuestion(QuestionView(q), out);
    }
    EndMoodleXml(out);
    SummariseRepeats(out.diagnostics);
    return out;
}

} // namespace examora::formats
