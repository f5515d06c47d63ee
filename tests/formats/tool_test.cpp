// SPDX-License-Identifier: GPL-3.0-or-later
// examora-tool as a teacher runs it: real program, real files, exit status and printed lines.
#include "cp1251text.h"
#include "examoraversion.h"
#include "tempdir.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace examora::formats {
namespace {

using examora::test::Cp1251;
using examora::test::ReadBytes;
using examora::test::TempDir;
using examora::test::TestFileBytes;

// Starts the real examora-tool as a child process and checks its exit status, its printed lines
// and the files it leaves. A typical test writes its inputs into a TempDir and calls runTool,
// which forks, sends the child's stdout and stderr into pipes and gathers both in a ToolRun;
// expectLine then looks for single lines, or whole texts are compared. The expected statuses
// follow one pattern: 0 when there is nothing to report, 1 when there are findings or something
// was not carried over, 2 when the command line or a file is refused.
struct ToolRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Reads until end of file or an error, then closes fd, so the caller must not use it again. A pipe
// reaches its end once every copy of its write end is closed; that is why runTool closes its own
// copies before draining.
std::string drain(int fd) {
    std::string text;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0) {
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return text;
}

// addressSpace, when given, limits the tool's address space (RLIMIT_AS) to that many bytes.
ToolRun runTool(const std::vector<std::string>& args, rlim_t addressSpace = 0) {
    // In both pairs, [0] is the end the test reads and [1] the end the tool writes to.
    int out[2];
    int err[2];
    if (::pipe(out) != 0 || ::pipe(err) != 0) {
        // ADD_FAILURE marks the test as failed without leaving the function, which an ASSERT could
        // not do here because the function returns a value. The status stays -1.
        ADD_FAILURE() << "pipe";
        return {};
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (addressSpace != 0) {
            // Sets the soft and the hard limit alike. The limit is set in the child alone and
            // outlasts execv, so the tool runs under it and the test program does not.
            const rlimit limit{addressSpace, addressSpace};
            ::setrlimit(RLIMIT_AS, &limit);
        }
        ::dup2(out[1], 1);
        ::dup2(err[1], 2);
        ::close(out[0]);
        ::close(err[0]);
        // execv takes a list of writable char pointers ended by a null. The pointers lead into
        // program and copy, so neither string may change or go away before the call. If execv
        // fails, the child leaves with 127, a status no test here expects.
        std::vector<char*> argv;
        std::string program = EXAMORA_TOOL;
        argv.push_back(program.data());
        std::vector<std::string> copy = args;
        for (std::string& a : copy) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);
    ToolRun run;
    // Small outputs: stdout is drained first, and stderr stays within the pipe meanwhile.
    run.out = drain(out[0]);
    run.err = drain(err[0]);
    // The wait comes after both drains. Waiting first could last forever if the tool stood blocked
    // on a full pipe that nobody reads.
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A tool ended by a signal has no exit status and gives -1, which differs from the 0, 1 and 2
    // the tests ask for.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// Splits at line feeds. A feed at the end opens no further line: "a\nb\n" gives two entries, and
// empty text gives none, so the size of the result is the number of printed lines.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t end = text.find('\n', pos);
        // Without a closing feed, end is npos and the count is far too large; substr then stops at
        // the end of the text.
        lines.push_back(text.substr(pos, end - pos));
        pos = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

void expectLine(const ToolRun& run, const std::string& prefix, const std::string& fragment) {
    for (const std::string& l : lines(run.out)) {
        // rfind with position 0 tries the start of the line alone, so it tests for a prefix. Both
        // conditions must hold for the same line, and an empty fragment fits every line. Further
        // lines of output are not looked at.
        if (l.rfind(prefix, 0) == 0 && l.find(fragment) != std::string::npos) {
            return;
        }
    }
    ADD_FAILURE() << "no line \"" << prefix << "..." << fragment << "...\" in:\n" << run.out;
}

// Adds no end line, so the callers put their own after it, or leave it out as c.exm does.
std::string crlf(const std::vector<std::string>& utf8Lines) {
    std::string bytes;
    for (const std::string& l : utf8Lines) {
        bytes += Cp1251(l) + "\r\n";
    }
    return bytes;
}

TEST(ToolCheck, FindsEveryFaultInHandMadeFiles) {
    TempDir dir;
    std::string a =
        "\xEF\xBB\xBF" +
        crlf({"Инфо 1", "1. Первый вопрос?", "`1. Да", "2. Нет",  "3. Может быть", "4. Не знаю", //
              "Инфо 2", "2. Второй вопрос?", "1. Да",  "2. Нет",  "3. Может",      "4. Никогда", //
              "Инфо 3", "5. Третий вопрос?", "`1. Да", "`2. Нет", "3 Может",       "4. Да",      //
              "Инфо 4", "4. Первый вопрос?"});
    a += Cp1251("`1. Д") + "\x98" + Cp1251("а\r\n2. Нет\n3. Ле") + "\r" + Cp1251("с\r\n4. \r\n");
    a += crlf({"Инфо 5", "5. "}) + "`1. Привет\r\n" +
         crlf({"2. б", "3. в", "4. г",                                   //
               "Инфо ~6", "6. Шестой?", "`1. а", "2. б", "3. в", "4. г", //
               "Инфо 7", "7. Седьмой?", "`1. а", "2. б", "3. в", "4. г"}) +
         Cp1251("~Окay!");
    const std::string fileA = dir.Write("a.exm", a);
    const std::string fileB = dir.Write(
        "b.exm", crlf({"И", "1. В", "`1. а", "2. б", "3. в", "4. г", "И", "2. В", "1. а"}) +
                     "\x1A" + Cp1251("~Окay!"));
    const std::string fileC =
        dir.Write("c.exm", crlf({"И", "1. В", "`1. а", "2. б", "3. в", "4. г"}));
    const std::string fileD =
        dir.Write("d.exm", TestFileBytes({"И", "1. В", "`1. а", "2. б", "3. в", "4. г"}) +
                               Cp1251("\r\nлишнее"));
    // The text is plain one-byte ASCII; the two bytes in front are enough for the file to be named
    // as UTF-16.
    const std::string fileE = dir.Write(
        "e.exm", "\xFF\xFE" + TestFileBytes({"I", "1. Q", "`1. a", "2. b", "3. c", "4. d"}));

    const ToolRun run = runTool({"check", fileA, fileB, fileC, fileD, fileE});
    EXPECT_EQ(run.status, 1);
    // Findings go to stdout; stderr stays empty even though the status is 1.
    EXPECT_EQ(run.err, "");
    // Prefixes begin with the full path, as one run reports on five files. "8: " and "8:1: " are
    // different prefixes, so a finding that gains or loses its column fails here.
    const std::string inA = fileA + ":";
    expectLine(run, inA + "1:1: ошибка: ", "метка порядка байтов UTF-8");
    expectLine(run, inA + "8: ошибка: ", "нет верного ответа");
    expectLine(run, inA + "14:1: предупреждение: ", "номер вопроса 5, а по порядку он 3");
    expectLine(run, inA + "14: предупреждение: ", "верных ответов 2");
    expectLine(run, inA + "17:1: ошибка: ", "«3. »");
    expectLine(run, inA + "18: предупреждение: ", "ответ 4 совпадает с ответом 1");
    expectLine(run, inA + "20: предупреждение: ", "такой же вопрос уже есть в строке 2");
    expectLine(run, inA + "21:6: ошибка: ", "байт 0x98");
    expectLine(run, inA + "22: предупреждение: ", "одним LF");
    expectLine(run, inA + "23:6: предупреждение: ", "одиночный CR");
    expectLine(run, inA + "24: предупреждение: ", "пустой текст ответа");
    expectLine(run, inA + "26: предупреждение: ", "пустой текст вопроса");
    expectLine(run, inA + "27:5: ошибка: ", "UTF-8");
    expectLine(run, inA + "31:6: ошибка: ", "не будут показаны никогда вопросы 6–7");
    const std::string inB = fileB + ":";
    expectLine(run, inB + "7: ошибка: ", "последний вопрос из 3 строк");
    expectLine(run, inB + "10:1: ошибка: ", "байт 1A до конечной строки");
    expectLine(run, fileC + ":6: ошибка: ", "нет конечной строки");
    expectLine(run, fileD + ":8: замечание: ", "после конечной строки");
    expectLine(run, fileE + ":1:1: ошибка: ", "UTF-16");
}

// The exam settings beside a test are checked with it and named by their own file.
TEST(ToolCheck, ExamSettingsBesideATestAreCheckedAgainstIt) {
    TempDir dir;
    std::vector<std::string> many;
    // Makes 25 blocks whose questions differ by their number. At one minute for ten questions they
    // need 2.5 minutes, so a limit of 2 is too short and 3 is enough.
    for (int n = 1; n <= 25; ++n) {
        for (const std::string& l :
             {std::string("И"), std::to_string(n) + ". Вопрос " + std::to_string(n) + "?",
              std::string("`1. а"), std::string("2. б"), std::string("3. в"),
              std::string("4. г")}) {
            many.push_back(l);
        }
    }
    const std::string tight = dir.Write("tight.exm", TestFileBytes(many));
    dir.Write("tight.exm.exam", "ShuffleQuestions=1\r\nTimeLimitMinutes=2\r\n");
    const std::string roomy = dir.Write("roomy.exm", TestFileBytes(many));
    dir.Write("roomy.exm.exam", "ShuffleQuestions=1\r\nTimeLimitMinutes=3\r\n");
    const std::string broken = dir.Write("broken.exm", TestFileBytes(many));
    dir.Write("broken.exm.exam", "ShuffleQuestions=1\r\nTimeLimit=30\r\n");

    const ToolRun run = runTool({"check", tight, roomy});
    EXPECT_EQ(run.status, 1);
    // One line for both files: roomy.exm adds nothing, and the questions themselves are without
    // findings. A mere remark is still enough for status 1.
    EXPECT_EQ(lines(run.out).size(), 1u) << run.out;
    expectLine(run, tight + ".exam: замечание: ",
               "на 25 вопросов дано 2 мин.: меньше минуты на десять вопросов");

    EXPECT_EQ(runTool({"check", roomy}).status, 0) << "2.5 minutes for 25 questions";
    const ToolRun bad = runTool({"check", broken});
    EXPECT_EQ(bad.status, 1);
    expectLine(bad, broken + ".exam:2: ошибка: ", "неизвестный параметр «TimeLimit»");
}

TEST(ToolCheck, CleanFilePrintsNothingAndExitsZero) {
    TempDir dir;
    const std::string path =
        dir.Write("ok.exm", TestFileBytes(examora::test::TwoQuestionExampleLines()));
    const ToolRun run = runTool({"check", path});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");
}

// 80 MB of empty lines within 64 MB of address space, the program's own included (about 48 MB,
// most of it the Unicode tables libxml2 maps and never reads here): the checker can hold
// neither the file nor a record for each of its lines.
TEST(ToolCheck, EmptyLinesAreCheckedInMemoryThatDoesNotGrowWithThem) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer reserves more address space than the limit";
#endif
    TempDir dir;
    std::string lines;
    lines.reserve(std::size_t{80} << 20);
    // Two bytes a line make 41,943,040 empty lines.
    while (lines.size() < (std::size_t{80} << 20)) {
        lines += "\r\n";
    }
    const std::string path = dir.Write("empty.exm", lines);
    // Swapping with a temporary gives the 80 MB back, where clear() would usually keep them. The
    // forked child starts with a copy of this program's address space and builds its arguments
    // under the limit, so the memory has to be free before runTool.
    std::string().swap(lines);
    const ToolRun run = runTool({"check", path}, rlim_t{64} << 20);
    EXPECT_EQ(run.status, 1) << run.err;
    // Compares the whole output, so millions of empty blocks must end in this single line.
    EXPECT_EQ(run.out, path + ":1: ошибка: в файле нет ни одного вопроса\n");
}

// One refused command line: the arguments without the program's name, and a piece of the message
// that stderr must show.
struct UsageCase {
    const char* name;
    std::vector<std::string> args;
    std::string message;
};

class ToolUsage : public ::testing::TestWithParam<UsageCase> {};

TEST_P(ToolUsage, RefusedWithStatusTwo) {
    const ToolRun run = runTool(GetParam().args);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find(GetParam().message), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("Использование:"), std::string::npos);
}

// The value of an option is tried both as a word of its own, "--to qti", and joined, "--from=qti";
// either way the message must quote the unknown format.
INSTANTIATE_TEST_SUITE_P(
    Args, ToolUsage,
    ::testing::Values(UsageCase{"nothing", {}, "не указана команда"},
                      UsageCase{"unknown_command", {"convert", "a", "b"}, "неизвестная команда"},
                      UsageCase{"unknown_option", {"check", "--fast", "a"}, "«--fast»"},
                      UsageCase{"check_without_files", {"check"}, "не указан файл"},
                      UsageCase{"export_without_format", {"export", "a", "b"}, "--to gift"},
                      UsageCase{"export_to_unknown", {"export", "--to", "qti", "a", "b"}, "«qti»"},
                      UsageCase{"import_from_unknown", {"import", "--from=qti", "a", "b"}, "«qti»"},
                      UsageCase{"one_file", {"import", "a"}, "два файла"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ToolHelp, ListsEveryCommand) {
    const ToolRun run = runTool({"--help"});
    EXPECT_EQ(run.status, 0);
    for (const char* part : {"examora-tool check ФАЙЛ...", "export --to gift|aiken|xml",
                             "import [--from gift|aiken|xml]", "Код возврата"}) {
        EXPECT_NE(run.out.find(part), std::string::npos) << part;
    }
}

TEST(ToolHelp, VersionIsTheProgramsNameAndTheProjectVersion) {
    const ToolRun run = runTool({"--version"});
    EXPECT_EQ(run.status, 0);
    // The literals are joined at compile time, so EXAMORA_VERSION must itself be a string literal.
    EXPECT_EQ(run.out, "examora-tool " EXAMORA_VERSION "\n");
    EXPECT_EQ(run.err, "");
}

TEST(ToolFiles, MissingInputIsAFileErrorWithStatusTwo) {
    TempDir dir;
    const ToolRun run = runTool({"check", dir.Path("none.exm")});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("не удалось открыть «" + dir.Path("none.exm") + "»"), std::string::npos)
        << run.err;
}

// Opening a FIFO for reading normally waits for a writer, and none comes here. The tool has to
// refuse it by its kind; if it waited, drain would wait with it and the test would hang.
TEST(ToolFiles, FifoIsRefusedAsNoFile) {
    TempDir dir;
    const std::string fifo = dir.Path("pipe.exm");
    // Must stop the test on failure, or the run below would meet a missing file instead of a FIFO.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const ToolRun run = runTool({"check", fifo});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("путь не является файлом"), std::string::npos) << run.err;
}

TEST(ToolFiles, TargetThatIsTheSourceIsRefusedAndKept) {
    TempDir dir;
    const std::string gift = dir.Write("q.gift", "Q? {=a ~b ~c ~d}\n");
    const std::string test =
        dir.Write("t.exm", TestFileBytes(examora::test::TwoQuestionExampleLines()));
    // The second run spells the same file differently, so comparing the two names as text would
    // not find it.
    const std::vector<std::vector<std::string>> runs = {
        {"import", gift, gift},
        {"import", gift, dir.Path() + "/./q.gift"},
        {"export", "--to", "gift", test, test},
    };
    for (const std::vector<std::string>& args : runs) {
        const ToolRun run = runTool(args);
        EXPECT_EQ(run.status, 2) << args.back();
        EXPECT_NE(run.err.find("Это тот же файл"), std::string::npos) << run.err;
    }
    EXPECT_EQ(ReadBytes(gift), "Q? {=a ~b ~c ~d}\n");
    EXPECT_EQ(ReadBytes(test), TestFileBytes(examora::test::TwoQuestionExampleLines()));
}

TEST(ToolFiles, EverythingBehindTwoDashesIsAFile) {
    TempDir dir;
    dir.Write("--help", TestFileBytes(examora::test::TwoQuestionExampleLines()));
    // The name as a teacher types it, relative to the folder the tool runs in.
    char here[4096];
    // The old folder is kept because the change applies to the whole test program, and the forked
    // tool inherits it. The way back comes before the checks on the result.
    ASSERT_NE(::getcwd(here, sizeof here), nullptr);
    ASSERT_EQ(::chdir(dir.Path().c_str()), 0);
    const ToolRun run = runTool({"check", "--", "--help"});
    ASSERT_EQ(::chdir(here), 0);
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    // --help taken as an option would also end with status 0, but would print the help. The empty
    // output is what shows that the file was checked.
    EXPECT_EQ(run.out, "");
}

// The system's English words never reach the teacher.
TEST(ToolFiles, FolderIsNamedInRussian) {
    TempDir dir;
    const ToolRun run = runTool({"import", dir.Path(), dir.Path("t.exm")});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("Это папка, а не файл."), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("directory"), std::string::npos) << run.err;
}

TEST(ToolExchange, ExportsAndImportsBackToTheSameBytes) {
    TempDir dir;
    const std::string test =
        dir.Write("t.exm", TestFileBytes(examora::test::TwoQuestionExampleLines()));
    // The xml round imports over the back.exm of the gift round, so an existing target is
    // replaced.
    for (const std::string format : {"gift", "xml"}) {
        const std::string file = dir.Path("t." + format);
        const ToolRun exported = runTool({"export", "--to", format, test, file});
        EXPECT_EQ(exported.status, 0) << exported.out << exported.err;
        // The total is the whole output: neither format loses anything of this test, so no finding
        // stands before it.
        EXPECT_EQ(exported.out, "перенесено вопросов: 2 из 2\n");
        // The format is found from the content.
        const ToolRun imported = runTool({"import", file, dir.Path("back.exm")});
        EXPECT_EQ(imported.status, 0) << imported.out << imported.err;
        EXPECT_EQ(ReadBytes(dir.Path("back.exm")), ReadBytes(test)) << format;
    }
}

TEST(ToolExchange, AikenExportReportsTheInfoLines) {
    TempDir dir;
    const std::string test =
        dir.Write("t.exm", TestFileBytes(examora::test::TwoQuestionExampleLines()));
    const ToolRun run = runTool({"export", "--to=aiken", test, dir.Path("t.txt")});
    // Both questions are carried over, yet the status is 1, because the two info lines are left
    // out. They are named by their lines in the source, 1 and 7.
    EXPECT_EQ(run.status, 1);
    expectLine(run, test + ":1: предупреждение: ", "пояснение «Выберите одно слово.»");
    expectLine(run, test + ":7: предупреждение: ", "пояснение «Сосчитайте.»");
    expectLine(run, "перенесено вопросов: 2 из 2", "");
    EXPECT_EQ(ReadBytes(dir.Path("t.txt")).rfind("Столица Франции — ...\nA. Лион\n", 0), 0u);
}

TEST(ToolExchange, ImportWritesWhatFitsAndNamesTheRest) {
    TempDir dir;
    const std::string gift =
        dir.Write("q.gift", "::Q1:: 1+1=2 {T}\n\n"
                            "::Q2:: Два плюс два? {=четыре ~три ~пять ~шесть}\n");
    const std::string out = dir.Path("q.exm");
    const ToolRun run = runTool({"import", "--from", "gift", gift, out});
    EXPECT_EQ(run.status, 1);
    expectLine(run, gift + ":1: ошибка: ", "«верно/неверно»");
    expectLine(run, "перенесено вопросов: 1 из 2", "");
    // The question that was written is numbered 1 although it came second in the source. Its title
    // Q2 becomes the info line, and the answer after "=" gets the backquote.
    EXPECT_EQ(ReadBytes(out), TestFileBytes({"Q2", "1. Два плюс два?", "`1. четыре", "2. три",
                                             "3. пять", "4. шесть"}));
}

TEST(ToolExchange, NothingToWriteLeavesTheTargetAlone) {
    TempDir dir;
    // The question has two answers, while a block of a test file holds four. With nothing left to
    // write, the finding names the file without a line, and the old target keeps its bytes.
    const std::string aiken = dir.Write("q.txt", "Pick?\nA. a\nB. b\nANSWER: A\n");
    const std::string out = dir.Write("old.exm", "old bytes");
    const ToolRun run = runTool({"import", aiken, out});
    EXPECT_EQ(run.status, 1);
    expectLine(run, aiken + ": ошибка: ", "нечего записать");
    EXPECT_EQ(ReadBytes(out), "old bytes");
}

TEST(ToolExchange, UnwritableTargetIsAFileError) {
    TempDir dir;
    const std::string test =
        dir.Write("t.exm", TestFileBytes(examora::test::TwoQuestionExampleLines()));
    // The folders no/such do not exist. The message must name the target, not the source, which is
    // readable.
    const ToolRun run = runTool({"export", "--to", "gift", test, dir.Path("no/such/folder.gift")});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("«" + dir.Path("no/such/folder.gift") + "»"), std::string::npos)
        << run.err;
}

} // namespace
} // namespace examora::formats
