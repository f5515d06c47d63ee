// SPDX-License-Identifier: GPL-3.0-or-later
// examora-tool: the checker, import and export on the command line, for scripts and terminals.
#include "atomicfile.h"
#include "diagnostic.h"
#include "examcheck.h"
#include "examoraversion.h"
#include "examsettings.h"
#include "exchange.h"
#include "nativefile.h"
#include "testcheck.h"
#include "testfile.h"

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstring>
#include <iostream>
#include <optional>
#include <streambuf>
#include <string>
#include <vector>

namespace {

using namespace examora;
using namespace examora::formats;

// Sends a standard stream through the file layer's WriteText, which a Windows console reads
// right, while it lives; whole lines at a time, so that no character is split between writes.
class TextBuffer : public std::streambuf {
  public:
    TextBuffer(std::ostream& stream, native::Stream to)
        : m_ostream(stream), m_to(to), m_previous(stream.rdbuf(this)) {}
    TextBuffer(const TextBuffer&) = delete;
    TextBuffer& operator=(const TextBuffer&) = delete;
    ~TextBuffer() override {
        native::WriteText(m_to, m_text);
        m_ostream.rdbuf(m_previous);
    }

  protected:
    int_type overflow(int_type c) override {
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            m_text.push_back(traits_type::to_char_type(c));
            if (c == '\n') {
                sync();
            }
        }
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        m_text.append(s, static_cast<std::size_t>(n));
        if (m_text.find('\n') != std::string::npos) {
            sync();
        }
        return n;
    }
    int sync() override {
        const std::size_t end = m_text.rfind('\n');
        if (end != std::string::npos) {
            native::WriteText(m_to, std::string_view(m_text).substr(0, end + 1));
            m_text.erase(0, end + 1);
        }
        return 0;
    }

  private:
    std::ostream& m_ostream;
    native::Stream m_to;
    std::streambuf* m_previous;
    std::string m_text;
};

constexpr int kExitClean = 0;
constexpr int kExitReported = 1;
constexpr int kExitFailed = 2;

constexpr char kUsage[] =
    "Использование:\n"
    "  examora-tool check ФАЙЛ...\n"
    "      проверить файлы тестов (.exm); каждая находка печатается строкой\n"
    "      ФАЙЛ:СТРОКА:СТОЛБЕЦ: ошибка|предупреждение|замечание: текст;\n"
    "      настройки экзамена рядом с тестом (ФАЙЛ.exam) проверяются вместе с ним\n"
    "  examora-tool export --to gift|aiken|xml ТЕСТ.exm ВЫХОД\n"
    "      записать тест в формате GIFT, Aiken или Moodle XML (UTF-8) и перечислить,\n"
    "      что не перенесено\n"
    "  examora-tool import [--from gift|aiken|xml] ВХОД ТЕСТ.exm\n"
    "      сделать тест из файла GIFT, Aiken или Moodle XML; формат определяется\n"
    "      по содержимому, если не указан --from\n"
    "  examora-tool --help\n"
    "      показать эту справку\n"
    "  examora-tool --version\n"
    "      показать версию программы\n"
    "\n"
    "Код возврата: 0 - замечаний нет, 1 - что-то найдено или не перенесено,\n"
    "2 - ошибка в командной строке или при работе с файлом.\n";

int usageError(const std::string& why) {
    std::cerr << "examora-tool: " << why << "\n\n" << kUsage;
    return kExitFailed;
}

int fileFailure(const FileError& error) {
    const char* action = "не удалось открыть";
    switch (error.action) {
    case FileError::Action::Open:
        break;
    case FileError::Action::Create:
        action = "не удалось создать";
        break;
    case FileError::Action::Write:
        action = "не удалось записать";
        break;
    case FileError::Action::Replace:
        action = "не удалось заменить";
        break;
    }
    std::cerr << "examora-tool: " << action << " «" << error.path << "»: " << FileErrorReason(error)
              << "\n";
    return kExitFailed;
}

void print(const std::string& file, const Diagnostics& diagnostics) {
    for (const Diagnostic& d : diagnostics) {
        std::cout << FormatDiagnostic(file, d) << "\n";
    }
}

// The exam settings beside a test, against the test: a status as checkFiles gives.
int checkExamSettings(const std::string& testFile) {
    const std::string path = ExamSettingsPath(testFile);
    std::string bytes;
    if (auto error = ReadFileBytes(path, bytes)) {
        if (error->cause == FileError::Cause::System && error->code == ENOENT) {
            return kExitClean;
        }
        return fileFailure(*error);
    }
    int lines = 0;
    if (CountTestLines(testFile, lines)) {
        return kExitClean; // the test's own check has said why it cannot be read
    }
    const Diagnostics found = CheckExamSettingsBytes(bytes, lines / BlockLines);
    print(path, found);
    return found.empty() ? kExitClean : kExitReported;
}

int checkFiles(const std::vector<std::string>& files) {
    if (files.empty()) {
        return usageError("не указан файл для проверки");
    }
    int status = kExitClean;
    for (const std::string& file : files) {
        Diagnostics found;
        if (auto error = CheckTestFile(file, found)) {
            fileFailure(*error);
            status = kExitFailed;
            continue;
        }
        print(file, found);
        if (!found.empty() && status == kExitClean) {
            status = kExitReported;
        }
        const int examStatus = checkExamSettings(file);
        status = std::max(status, examStatus);
    }
    return status;
}

// The summary and the status of an import or an export, once the file is written or not.
int finish(const std::string& in, const Conversion& c) {
    print(in, c.diagnostics);
    std::cout << "перенесено вопросов: " << c.written << " из " << c.found << "\n";
    return c.diagnostics.empty() ? kExitClean : kExitReported;
}

// A conversion's bytes written as they are made, into a file that replaces path only once it is
// committed; the file is begun with the first piece, so that a conversion that fails to read
// leaves nothing behind.
ByteSink savingTo(AtomicFile& file, const std::string& path) {
    return [&file, path](std::string_view piece) -> std::optional<FileError> {
        if (!file.IsOpen()) {
            if (auto error = file.Begin(path)) {
                return error;
            }
        }
        return file.Write(piece);
    };
}

int exportTest(const std::string& to, const std::string& in, const std::string& out) {
    const std::optional<ExchangeFormat> format = ExchangeFormatNamed(to);
    if (!format) {
        return usageError("--to ждёт gift, aiken или xml, а не «" + to + "»");
    }
    if (auto error = RefuseSameFile(in, out)) {
        return fileFailure(*error);
    }
    AtomicFile file;
    const ByteSink sink = savingTo(file, out);
    Conversion written;
    const std::optional<FileError> error = ExportTest(*format, in, sink, written);
    if (error && error->action == FileError::Action::Open) {
        return fileFailure(*error);
    }
    if (written.written == 0) {
        file.Discard();
        written.diagnostics.push_back(
            {0, 0, Severity::Error, "нечего записать: ни один вопрос не перенесён"});
        finish(in, written);
        return kExitReported;
    }
    if (auto failed = error ? error : file.Commit()) {
        print(in, written.diagnostics);
        return fileFailure(*failed);
    }
    return finish(in, written);
}

int importTest(const std::string& from, const std::string& in, const std::string& out) {
    const std::optional<ExchangeFormat> named = ExchangeFormatNamed(from);
    if (!from.empty() && !named) {
        return usageError("--from ждёт gift, aiken или xml, а не «" + from + "»");
    }
    if (auto error = RefuseSameFile(in, out)) {
        return fileFailure(*error);
    }
    std::string bytes;
    if (auto error = ReadFileBytes(in, bytes)) {
        return fileFailure(*error);
    }
    AtomicFile file;
    const ByteSink sink = savingTo(file, out);
    Conversion read;
    const std::optional<FileError> error =
        ImportTest(named.value_or(DetectFormat(bytes)), bytes, sink, read);
    if (read.written == 0) {
        file.Discard();
        read.diagnostics.push_back(
            {0, 0, Severity::Error, "нечего записать: ни один вопрос не перенесён"});
        finish(in, read);
        return kExitReported;
    }
    if (auto failed = error ? error : file.Commit()) {
        print(in, read.diagnostics);
        return fileFailure(*failed);
    }
    return finish(in, read);
}

} // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    const TextBuffer out(std::cout, native::Stream::Output);
    const TextBuffer err(std::cerr, native::Stream::Error);
    std::vector<std::string> args = native::ProgramArguments(argc, argv);
    if (args.empty()) {
        return usageError("не указана команда");
    }
    // Behind "--" every word is a file, "--help" too.
    for (const std::string& a : args) {
        if (a == "--") {
            break;
        }
        if (a == "--help" || a == "-h") {
            std::cout << kUsage;
            return kExitClean;
        }
        if (a == "--version") {
            std::cout << "examora-tool " EXAMORA_VERSION "\n";
            return kExitClean;
        }
    }
    const std::string command = args.front();
    args.erase(args.begin());
    std::string option;
    std::vector<std::string> files;
    const std::string wanted = command == "export" ? "--to" : command == "import" ? "--from" : "";
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--") {
            files.insert(files.end(), args.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                         args.end());
            break;
        }
        if (!wanted.empty() && (a == wanted || a.rfind(wanted + "=", 0) == 0)) {
            if (a == wanted) {
                if (i + 1 == args.size()) {
                    return usageError(wanted + " ждёт значение");
                }
                option = args[++i];
            } else {
                option = a.substr(wanted.size() + 1);
            }
            continue;
        }
        if (a.size() > 1 && a[0] == '-') {
            return usageError("неизвестный параметр «" + a + "»");
        }
        files.push_back(a);
    }
    if (command == "check") {
        return checkFiles(files);
    }
    if (command == "export" || command == "import") {
        if (files.size() != 2) {
            return usageError("команда " + command + " ждёт два файла: откуда и куда");
        }
        if (command == "export") {
            if (option.empty()) {
                return usageError("укажите формат: --to gift, --to aiken или --to xml");
            }
            return exportTest(option, files[0], files[1]);
        }
        return importTest(option, files[0], files[1]);
    }
    return usageError("неизвестная команда «" + command + "»");
}
