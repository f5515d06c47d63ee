// SPDX-License-Identifier: GPL-3.0-or-later
// A walk through a test re-reads the file from its first line for every answer. Measured against
// the least that such a walk has to do: read the same prefixes and find their line feeds.
#include "benchfiles.h"
#include "linereader.h"
#include "testfile.h"
#include "testrun.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace examora;

// Generated tests, one file per size.
class Fixtures {
  public:
    const std::string& Path(int questions) {
        auto& path = m_paths[questions];
        if (path.empty()) {
            path = bench::BenchFolder() + "/test" + std::to_string(questions) + ".exm";
            if (WriteTestFile(path, bench::GeneratedTestText(questions))) {
                throw std::runtime_error("cannot write " + path);
            }
        }
        return path;
    }

  private:
    std::map<int, std::string> m_paths;
};

Fixtures fixtures;

void setPerAnswer(benchmark::State& state, int answers) {
    state.counters["per_answer"] = benchmark::Counter(
        answers, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void walkIn(benchmark::State& state, const ShuffleRule& shuffle) {
    const int questions = static_cast<int>(state.range(0));
    const std::string& path = fixtures.Path(questions);
    for (auto _ : state) {
        TestRun run;
        if (run.OpenTest(path, "test.exm", shuffle)) {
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

void walk(benchmark::State& state) {
    walkIn(state, {});
}

// An exam's order: every answer reads up to a block anywhere in the file, half of it on average,
// as the file's order does over a whole walk; the draw itself is one pass over the questions.
void shuffledWalk(benchmark::State& state) {
    walkIn(state, {true, true, 20261224});
}

void baseline(benchmark::State& state) {
    const int questions = static_cast<int>(state.range(0));
    const std::string& path = fixtures.Path(questions);
    std::unique_ptr<char[]> buffer(new char[LineReader::kBufferSize]);
    for (auto _ : state) {
        // Opening counts the whole file, then answer j needs lines 0 .. 6j+5.
        std::size_t total = bench::ReadLinePrefix(path, 1LL << 40, buffer.get());
        for (long long j = 1; j <= questions; ++j) {
            total += bench::ReadLinePrefix(path, 6 * j + 6, buffer.get());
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
BENCHMARK(shuffledWalk)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(fillIn)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(copyQuestion)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(baseline)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
