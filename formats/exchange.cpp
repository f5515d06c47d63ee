// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange.h"

#include "aiken.h"
#include "atomicfile.h"
#include "bytescan.h"
#include "gift.h"
#include "linereader.h"
#include "nativefile.h"
#include "testfile.h"
#include "unicode1251.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>

#ifdef EXAMORA_MOODLE_XML
#include "moodlexml.h"
#endif

namespace examora::formats {

namespace {

// Columns after "N. " and "k. " (with a mark in front when the line starts with one).
int questionTextColumn(std::string_view line, std::string_view text) {
    return static_cast<int>(line.size() - text.size()) + 1;
}

} // namespace

int ExchangeQuestion::RightCount() const {
    int n = 0;
    for (bool r : right) {
        n += r ? 1 : 0;
    }
    return n;
}

QuestionView::QuestionView(const ExchangeQuestion& q)
    : info(q.info),
      question(q.question), answers{q.answers[0], q.answers[1], q.answers[2], q.answers[3]},
      right(q.right), line(q.line), column(q.column) {}

int QuestionView::RightCount() const {
    int n = 0;
    for (bool r : right) {
        n += r ? 1 : 0;
    }
    return n;
}

namespace {

// The block of question number, from FormatQuestionBlock with every marked answer marked.
std::string blockOf(int number, const ExchangeQuestion& q) {
    int first = -1;
    for (int k = 0; k < 4; ++k) {
        if (q.right[static_cast<std::size_t>(k)]) {
            first = k;
            break;
        }
    }
    std::string block = FormatQuestionBlock(number, {q.info, q.question, q.answers, first});
    // FormatQuestionBlock marks one answer; the others that were right get their mark in
    // front of the answer number the same way.
    if (q.RightCount() > 1) {
        std::size_t pos = block.find('\n'); // end of the info line
        pos = block.find('\n', pos + 1);    // end of the question line
        for (int k = 0; k < 4; ++k) {
            const std::size_t lineStart = pos + 1;
            if (k != first && q.right[static_cast<std::size_t>(k)]) {
                block.insert(lineStart, 1, CorrectMark);
            }
            pos = block.find('\n', lineStart);
        }
    }
    return block;
}

// Bytes of the six lines and their line feeds.
std::size_t blockSize(const ExchangeQuestion& q) {
    std::size_t size = q.info.size() + q.question.size() + 6 + 16 + 12;
    for (const std::string& a : q.answers) {
        size += a.size();
    }
    return size;
}

} // namespace

std::string TestTextOf(const std::vector<ExchangeQuestion>& questions) {
    std::size_t size = 0;
    for (const ExchangeQuestion& q : questions) {
        size += blockSize(q);
    }
    std::string text;
    text.reserve(size);
    int number = 0;
    for (const ExchangeQuestion& q : questions) {
        text += blockOf(++number, q);
    }
    return text;
}

std::optional<FileError> ReadTestQuestions(const std::string& path, Conversion& out) {
    return ReadTestQuestionViews(path, out, [&out](const QuestionView& view) {
        ExchangeQuestion& q = out.questions.emplace_back();
        q.info = view.info;
        q.question = view.question;
        for (std::size_t k = 0; k < q.answers.size(); ++k) {
            q.answers[k] = view.answers[k];
        }
        q.right = view.right;
        q.line = view.line;
        q.column = view.column;
    });
}

std::optional<FileError> ReadTestQuestionViews(const std::string& path, Conversion& out,
                                               const QuestionViewSink& each) {
    native::File file;
    if (auto error = OpenTestFile(path, file)) {
        return error;
    }
    LineReader reader(file);
    // The question's texts point into the lines as read, which a block cut short by the end
    // never hands on. Before the reader reads its buffer again, the texts of the block so far
    // get copies of their own in kept; an answer with a backquote past its front is made in
    // split.
    QuestionView q;
    std::array<std::string, BlockLines> kept;
    std::array<std::string, 4> split;
    const auto keep = [&](std::string_view& text, std::size_t k) {
        if (text.data() != kept[k].data() && (k < 2 || text.data() != split[k - 2].data())) {
            kept[k].assign(text);
            text = kept[k];
        }
    };
    std::string room;
    std::string_view line;
    long long lineNumber = 0;
    int filled = 0;
    bool ended = false;
    bool endIsEndLine = false;
    for (;;) {
        if (!reader.TakeLineInBuffer(line)) {
            for (int k = 0; k < filled; ++k) {
                const auto at = static_cast<std::size_t>(k);
                keep(k == 0 ? q.info : k == 1 ? q.question : q.answers[at - 2], at);
            }
            if (!reader.ReadLineInPlace(line, room)) {
                break;
            }
        }
        ++lineNumber;
        if (ByteScan::Find<'~'>(line.data(), line.data() + line.size()) !=
            line.data() + line.size()) {
            ended = true;
            endIsEndLine = line == EndLine;
            break;
        }
        if (filled == 0) {
            q.info = line;
        } else if (filled == 1) {
            q.question = QuestionTextOf(line);
            q.column[1] = questionTextColumn(line, q.question);
        } else {
            const auto k = static_cast<std::size_t>(filled - 2);
            // SplitAnswerLine without a copy where the only backquote, if any, is the first byte.
            const bool front = !line.empty() && line.front() == CorrectMark;
            const char* const from = line.data() + (front ? 1 : 0);
            const char* const end = line.data() + line.size();
            if (ByteScan::Find<CorrectMark>(from, end) == end) {
                q.right[k] = front;
                const std::string_view rest(from, static_cast<std::size_t>(end - from));
                q.answers[k] = rest.substr(std::min<std::size_t>(3, rest.size()));
            } else {
                q.right[k] = SplitAnswerLine(line, split[k]);
                q.answers[k] = split[k];
            }
            q.column[k + 2] = questionTextColumn(line, q.answers[k]);
        }
        if (++filled < BlockLines) {
            continue;
        }
        filled = 0;
        q.line = lineNumber - BlockLines + 1;
        ++out.found;
        each(q);
    }
    // What stands behind the end is no part of the test for any reader, but an export must not
    // drop it without a word.
    const long long tildeLine = lineNumber;
    bool behind = false;
    if (ended) {
        while (!behind && reader.ReadLineInPlace(line, room)) {
            behind = !line.empty();
        }
    }
    if (reader.Error() != 0) {
        return FileError{FileError::Action::Open, path, reader.Error()};
    }
    if (reader.TooLongLine() != 0) {
        return FileError{FileError::Action::Open, path, 0, FileError::Cause::LineTooLong,
                         reader.TooLongLine()};
    }
    if (filled > 0) {
        ++out.found;
        out.diagnostics.push_back({lineNumber - filled + (ended ? 0 : 1), 0, Severity::Error,
                                   "последний вопрос неполон (" + std::to_string(filled) +
                                       " строк из шести): не перенесён"});
    }
    if (behind) {
        out.diagnostics.push_back(
            {tildeLine, 0, endIsEndLine ? Severity::Warning : Severity::Error,
             endIsEndLine ? std::string("после конечной строки есть текст: он не переносится")
                          : std::string("тильда внутри текста: тест кончается на этой строке, "
                                        "вопросы после неё не перенесены")});
    }
    if (!ended) {
        out.diagnostics.push_back(
            {0, 0, Severity::Warning, "в файле нет конечной строки «~Окay!»: прочитан до конца"});
    }
    return std::nullopt;
}

std::optional<FileError> ReadFileBytes(const std::string& path, std::string& bytes) {
    native::File file;
    if (auto error = OpenTestFile(path, file)) {
        return error;
    }
    // Read straight into the string, sized for the file as it stands (a file that grows
    // meanwhile is read to its end all the same), so that no byte is copied twice.
    std::error_code sizeError;
    const std::uintmax_t size = std::filesystem::file_size(
        std::filesystem::path(std::u8string(path.begin(), path.end())), sizeError);
    std::string data;
    std::size_t filled = 0;
    data.resize(sizeError ? kPieceSize : static_cast<std::size_t>(size) + 1);
    for (;;) {
        if (filled == data.size()) {
            data.resize(data.size() * 2);
        }
        int code = 0;
        const long long n =
            native::ReadSome(file, data.data() + filled, data.size() - filled, &code);
        if (n < 0) {
            return FileError{FileError::Action::Open, path, code};
        }
        if (n == 0) {
            break;
        }
        filled += static_cast<std::size_t>(n);
    }
    data.resize(filled);
    bytes = std::move(data);
    return std::nullopt;
}

std::optional<FileError> RefuseSameFile(const std::string& source, const std::string& target) {
    const auto fsPath = [](const std::string& utf8) {
        return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
    };
    std::error_code error;
    if (std::filesystem::equivalent(fsPath(source), fsPath(target), error)) {
        return FileError{FileError::Action::Create, target, 0, FileError::Cause::SameFile};
    }
    return std::nullopt;
}

namespace {

// text and a CR LF, every LF in it a CR LF as well, as WriteTestFile writes lines, at out, which
// has room for twice the text and two bytes more; returns the end.
char* putFileLine(char* out, std::string_view text) {
    const char* s = text.data();
    const char* const end = s + text.size();
    for (const char* lf = ByteScan::FindByte(s, end, '\n'); lf != end;
         lf = ByteScan::FindByte(s, end, '\n')) {
        out = PutBytes(out, std::string_view(s, static_cast<std::size_t>(lf - s)));
        out = PutBytes(out, "\r\n");
        s = lf + 1;
    }
    out = PutBytes(out, std::string_view(s, static_cast<std::size_t>(end - s)));
    return PutBytes(out, "\r\n");
}

// blockOf(number, q) with CR LF line ends, as the test file holds it, made in place in one piece.
void appendFileBlock(std::string& bytes, int number, const ExchangeQuestion& q) {
    // Each text twice over (every LF may become a CR LF), the number, the marks and line ends.
    std::size_t room = 2 * (q.info.size() + q.question.size()) + 64;
    for (const std::string& a : q.answers) {
        room += 2 * a.size();
    }
    const std::size_t start = bytes.size();
    bytes.resize(start + room);
    char* out = bytes.data() + start;
    out = putFileLine(out, q.info);
    out = std::to_chars(out, out + 16, number).ptr;
    out = PutBytes(out, ". ");
    out = putFileLine(out, q.question);
    for (std::size_t k = 0; k < q.answers.size(); ++k) {
        if (q.right[k]) {
            *out++ = CorrectMark;
        }
        *out++ = static_cast<char>('1' + k);
        out = PutBytes(out, ". ");
        out = putFileLine(out, q.answers[k]);
    }
    bytes.resize(static_cast<std::size_t>(out - bytes.data()));
}

} // namespace

// The file's bytes are made and written block by block, so that the questions are all that is
// held at once.
std::optional<FileError> WriteImportedTest(const std::string& path, const Conversion& imported) {
    AtomicFile file;
    if (auto error = file.Begin(path)) {
        return error;
    }
    std::string bytes;
    bytes.reserve(kPieceSize + 4096);
    int number = 0;
    for (const ExchangeQuestion& q : imported.questions) {
        appendFileBlock(bytes, ++number, q);
        if (bytes.size() >= kPieceSize) {
            if (auto error = file.Write(bytes)) {
                return error;
            }
            bytes.clear();
        }
    }
    bytes += EndLine;
    if (auto error = file.Write(bytes)) {
        return error;
    }
    return file.Commit();
}

ExchangeFormat DetectFormat(std::string_view bytes) {
    std::string_view start = bytes.substr(0, 3) == "\xEF\xBB\xBF" ? bytes.substr(3) : bytes;
    start.remove_prefix(std::min(start.size(), start.find_first_not_of(" \t\r\n")));
    if (start.substr(0, 5) == "<?xml" || start.substr(0, 5) == "<quiz") {
        return ExchangeFormat::MoodleXml;
    }
    bool answerLine = false;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        std::size_t end = bytes.find('\n', pos);
        if (end == std::string_view::npos) {
            end = bytes.size();
        }
        std::string_view line = bytes.substr(pos, end - pos);
        const std::size_t first = line.find_first_not_of(" \t\xEF\xBB\xBF");
        if (first != std::string_view::npos) {
            line.remove_prefix(first);
            if (line.substr(0, 7) == "ANSWER:") {
                answerLine = true;
            } else if (line.substr(0, 2) != "//" && line.find('{') != std::string_view::npos) {
                return ExchangeFormat::Gift;
            }
        }
        pos = end + 1;
    }
    return answerLine ? ExchangeFormat::Aiken : ExchangeFormat::Gift;
}

std::optional<ExchangeFormat> ExchangeFormatNamed(std::string_view name) {
    if (name == "gift") {
        return ExchangeFormat::Gift;
    }
    if (name == "aiken") {
        return ExchangeFormat::Aiken;
    }
    if (name == "xml") {
        return ExchangeFormat::MoodleXml;
    }
    return std::nullopt;
}

namespace {

// A format's writer in steps, so that an export can be written as it is made.
struct Writer {
    void (*start)(Conversion&);
    void (*question)(const QuestionView&, Conversion&);
    void (*end)(Conversion&);
};

void nothing(Conversion&) {}

#ifdef EXAMORA_MOODLE_XML
Writer writerOf(ExchangeFormat format) {
    return format == ExchangeFormat::Gift ? Writer{nothing, WriteGiftQuestion, nothing}
           : format == ExchangeFormat::Aiken
               ? Writer{nothing, WriteAikenQuestion, nothing}
               : Writer{StartMoodleXml, WriteMoodleXmlQuestion, EndMoodleXml};
}
#else
// A build without libxml2 reads and writes the text formats only.
void refuseXml(Conversion& out) {
    out.diagnostics.push_back(
        {0, 0, Severity::Error, "в этой сборке Examora нет обмена в формате Moodle XML"});
}

void noQuestion(const QuestionView&, Conversion&) {}

Writer writerOf(ExchangeFormat format) {
    return format == ExchangeFormat::Gift    ? Writer{nothing, WriteGiftQuestion, nothing}
           : format == ExchangeFormat::Aiken ? Writer{nothing, WriteAikenQuestion, nothing}
                                             : Writer{refuseXml, noQuestion, nothing};
}
#endif

} // namespace

#ifdef EXAMORA_MOODLE_XML
Conversion ReadExchange(ExchangeFormat format, std::string_view bytes) {
    return format == ExchangeFormat::Gift    ? ReadGift(bytes)
           : format == ExchangeFormat::Aiken ? ReadAiken(bytes)
                                             : ReadMoodleXml(bytes);
}

namespace {

Conversion readExchangeEach(ExchangeFormat format, std::string_view bytes,
                            const QuestionSink& each) {
    return format == ExchangeFormat::Gift    ? ReadGiftEach(bytes, each)
           : format == ExchangeFormat::Aiken ? ReadAikenEach(bytes, each)
                                             : ReadMoodleXmlEach(bytes, each);
}

} // namespace
#else
Conversion ReadExchange(ExchangeFormat format, std::string_view bytes) {
    if (format == ExchangeFormat::MoodleXml) {
        Conversion c;
        refuseXml(c);
        return c;
    }
    return format == ExchangeFormat::Gift ? ReadGift(bytes) : ReadAiken(bytes);
}

namespace {

Conversion readExchangeEach(ExchangeFormat format, std::string_view bytes,
                            const QuestionSink& each) {
    if (format == ExchangeFormat::MoodleXml) {
        Conversion c;
        refuseXml(c);
        return c;
    }
    return format == ExchangeFormat::Gift ? ReadGiftEach(bytes, each) : ReadAikenEach(bytes, each);
}

} // namespace
#endif

namespace {

// Hands the findings made so far to the summary, in their order.
void report(Conversion& out, RepeatSummary& summary) {
    for (Diagnostic& d : out.diagnostics) {
        summary.Add(std::move(d));
    }
    out.diagnostics.clear();
}

} // namespace

// Summarised question by question, as ExportTest does: the same report as SummariseRepeats at
// the end, without making the findings it would not show.
Conversion WriteExchange(ExchangeFormat format, const std::vector<ExchangeQuestion>& questions) {
    const Writer writer = writerOf(format);
    Conversion out;
    RepeatSummary summary;
    out.repeats = &summary;
    writer.start(out);
    for (const ExchangeQuestion& q : questions) {
        report(out, summary);
        writer.question(QuestionView(q), out);
    }
    writer.end(out);
    report(out, summary);
    out.repeats = nullptr;
    out.diagnostics = summary.Finish();
    return out;
}

std::optional<FileError> ExportTest(ExchangeFormat format, const std::string& path,
                                    const ByteSink& sink, Conversion& out) {
    const Writer writer = writerOf(format);
    Conversion written;
    std::optional<FileError> writeError;
    const auto flush = [&](std::size_t atLeast) {
        if (written.text.size() < atLeast || written.text.empty()) {
            return;
        }
        // After a failed write the report is still made whole; nothing more is written.
        if (!writeError) {
            writeError = sink(written.text);
        }
        written.text.clear();
    };
    // Findings are summarised as they come, so that one repeated for every question is not
    // held for each.
    RepeatSummary summary;
    written.repeats = &summary;
    written.text.reserve(kPieceSize + 4096);
    writer.start(written);
    Conversion read;
    if (auto error = ReadTestQuestionViews(path, read, [&](const QuestionView& q) {
            report(written, summary);
            writer.question(q, written);
            report(written, summary);
            flush(kPieceSize);
        })) {
        return error;
    }
    writer.end(written);
    report(written, summary);
    flush(0);
    Diagnostics found = summary.Finish();
    out.diagnostics = std::move(read.diagnostics);
    out.diagnostics.insert(out.diagnostics.end(), std::make_move_iterator(found.begin()),
                           std::make_move_iterator(found.end()));
    out.found = read.found;
    out.written = written.written;
    return writeError;
}

std::optional<FileError> ImportTest(ExchangeFormat format, std::string_view bytes,
                                    const ByteSink& sink, Conversion& out) {
    std::string piece;
    piece.reserve(kPieceSize + 4096);
    std::optional<FileError> writeError;
    const auto flush = [&] {
        // After a failed write the report is still made whole; nothing more is written.
        if (!writeError) {
            writeError = sink(piece);
        }
        piece.clear();
    };
    int number = 0;
    out = readExchangeEach(format, bytes, [&](ExchangeQuestion&& q) {
        appendFileBlock(piece, ++number, q);
        if (piece.size() >= kPieceSize) {
            flush();
        }
    });
    piece += EndLine;
    flush();
    return writeError;
}

} // namespace examora::formats
