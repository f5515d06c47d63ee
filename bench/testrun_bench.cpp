// A walk through a test re-reads the file from its first line for every answer. Measured against
// the least that such a walk has to do: read the same prefixes and find their line feeds.
#include "linereader.h"
#include "testfile.h"
#include "testrun.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace examora;

// Generated tests, one file per size, removed when the program ends.
class Fixtures {
  public:
    ~Fixtures() {
        if (!m_folder.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(m_folder, ec);
        }
    }

    const std::string& Path(int questions) {
        auto& path = m_paths[questions];
        if (path.empty()) {
            path = Folder() + "/test" + std::to_string(questions) + ".exm";
            if (WriteTestFile(path, Text(questions))) {
                throw std::runtime_error("cannot write " + path);
            }
        }
        return path;
    }

  private:
    const std::string& Folder() {
        if (m_folder.empty()) {
            std::string pattern = "/tmp/examora-bench-XXXXXX";
            if (::mkdtemp(pattern.data()) == nullptr) {
                throw std::runtime_error("mkdtemp failed");
            }
            m_folder = pattern;
        }
        return m_folder;
    }

    // Lines of about the length of real questions, with Windows-1251 letters in them.
    static std::string Text(int questions) {
        std::string text;
        for (int n = 1; n <= questions; ++n) {
            const std::string tag = std::to_string(n);
            std::string question = "\xD1\xEA\xEE\xEB\xFC\xEA\xEE how much is ";
            question.append(tag).append(" plus ").append(tag).append(" ...?");
            text +=
                FormatQuestionBlock(n, {"\xC2\xFB\xE1\xE5\xF0\xE8\xF2\xE5 one answer, block " + tag,
                                        question,
                                        {"answer " + tag, "answer " + std::to_string(2 * n),
                                         "answer three " + tag, "\xF7\xE5\xF2\xFB\xF0\xE5 " + tag},
                                        n % 4});
        }
        return text;
    }

    std::string m_folder;
    std::map<int, std::string> m_paths;
};

Fixtures fixtures;

void setPerAnswer(benchmark::State& state, int answers) {
    state.counters["per_answer"] = benchmark::Counter(
        answers, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void walk(benchmark::State& state) {
    const int questions = static_cast<int>(state.range(0));
    const std::string& path = fixtures.Path(questions);
    for (auto _ : state) {
        TestRun run;
        if (run.OpenTest(path, "test.exm")) {
            state.SkipWithError("cannot open the test");
            return;
        }
        int answer = 0;
        while (run.RecordAnswer(answer++ % 4, run.questionText) == AnswerOutcome::Accepted) {
        }
        benchmark::DoNotOptimize(run.correctCount);
        if (run.wrongCount + run.correctCount != questions) {
            state.SkipWithError("walk did not answer every question");
            return;
        }
    }
    setPerAnswer(state, questions);
}

// Reads path from its start until `lines` line feeds are found or the file ends.
std::size_t readLinePrefix(const std::string& path, long long lines, char* buffer) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    std::size_t found = 0;
    while (found < static_cast<std::size_t>(lines)) {
        const ssize_t n = ::read(fd, buffer, LineReader::kBufferSize);
        if (n <= 0) {
            break;
        }
        const char* p = buffer;
        const char* end = buffer + n;
        while (found < static_cast<std::size_t>(lines)) {
            const void* lf = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
            if (lf == nullptr) {
                break;
            }
            ++found;
            p = static_cast<const char*>(lf) + 1;
        }
    }
    ::close(fd);
    return found;
}

void baseline(benchmark::State& state) {
    const int questions = static_cast<int>(state.range(0));
    const std::string& path = fixtures.Path(questions);
    std::unique_ptr<char[]> buffer(new char[LineReader::kBufferSize]);
    for (auto _ : state) {
        // Opening counts the whole file, then answer j needs lines 0 .. 6j+5.
        std::size_t total = readLinePrefix(path, 1LL << 40, buffer.get());
        for (long long j = 1; j <= questions; ++j) {
            total += readLinePrefix(path, 6 * j + 6, buffer.get());
        }
        benchmark::DoNotOptimize(total);
    }
    setPerAnswer(state, questions);
}

// A wrong answer fills the right answer into every "..." of the question; a question of 10 MB is
// measured beside copying it, the least that listing it costs. Arg 0: ten gaps in the whole
// text; arg 1: a gap every 40 bytes; arg 2: nothing but gaps (the filled text is three times
// as long).
const std::string& gapQuestion(int shape) {
    static std::string questions[3];
    std::string& q = questions[shape];
    if (q.empty()) {
        const std::string piece =
            shape == 2 ? "..." : "\xD1\xF2\xEE\xEB\xE8\xF6\xE0 of the country is ... , and ";
        const std::string plain = "\xD1\xF2\xEE\xEB\xE8\xF6\xE0 of the country is , and ";
        while (q.size() < 10'000'000) {
            q += shape != 0 || q.size() % 1'000'000 < plain.size() ? piece : plain;
        }
    }
    return q;
}

void fillIn(benchmark::State& state) {
    const std::string& question = gapQuestion(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // Only the fill-in is timed: handing the question to the run is a copy of its own.
        state.PauseTiming();
        TestRun run;
        run.answerLines = {"1. Lyon", "`2. Paris", "3. Marseille", "4. Nice"};
        run.wrongAnswers.push_back(question);
        state.ResumeTiming();
        run.FillInRightAnswers(1);
        benchmark::DoNotOptimize(run.wrongAnswers.front().data());
        state.PauseTiming();
        run = TestRun();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * question.size()));
}

void copyQuestion(benchmark::State& state) {
    const std::string& question = gapQuestion(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::vector<std::string> copies;
        copies.push_back(question);
        benchmark::DoNotOptimize(copies.front().data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * question.size()));
}

BENCHMARK(walk)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(fillIn)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(copyQuestion)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(baseline)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
