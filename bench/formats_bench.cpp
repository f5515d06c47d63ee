// check, import and export of large tests, each beside the least any of them has to do: read the
// same bytes and find their line feeds. The final atomic save is left out (its fsync is the
// file system's time, not the conversion's).
#include "aiken.h"
#include "exchange.h"
#include "gift.h"
#include "testcheck.h"
#include "testfile.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace {

using namespace examora;
using namespace examora::formats;

enum class Kind { Exm, Gift, Aiken };

// Generated files, one per kind and size, removed when the program ends.
class Files {
  public:
    ~Files() {
        if (!m_folder.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(m_folder, ec);
        }
    }

    const std::string& Path(Kind kind, int questions) {
        std::string& path = m_paths[{kind, questions}];
        if (!path.empty()) {
            return path;
        }
        const std::string exm = Folder() + "/t" + std::to_string(questions) + ".exm";
        if (kind == Kind::Exm) {
            if (WriteTestFile(exm, Text(questions))) {
                throw std::runtime_error("cannot write " + exm);
            }
            return path = exm;
        }
        Conversion test;
        if (ReadTestQuestions(Path(Kind::Exm, questions), test)) {
            throw std::runtime_error("cannot read the test");
        }
        const Conversion out =
            kind == Kind::Gift ? WriteGift(test.questions) : WriteAiken(test.questions);
        path =
            Folder() + "/t" + std::to_string(questions) + (kind == Kind::Gift ? ".gift" : ".txt");
        FILE* f = std::fopen(path.c_str(), "wb");
        if (f == nullptr ||
            std::fwrite(out.text.data(), 1, out.text.size(), f) != out.text.size()) {
            throw std::runtime_error("cannot write " + path);
        }
        std::fclose(f);
        return path;
    }

  private:
    const std::string& Folder() {
        if (m_folder.empty()) {
            std::string pattern = "/tmp/examora-formats-bench-XXXXXX";
            if (::mkdtemp(pattern.data()) == nullptr) {
                throw std::runtime_error("mkdtemp failed");
            }
            m_folder = pattern;
        }
        return m_folder;
    }

    // Texts of about the length of real questions, with Russian letters and a GIFT special.
    static std::string Text(int questions) {
        std::string text;
        for (int n = 1; n <= questions; ++n) {
            const std::string tag = std::to_string(n);
            std::string question = "\xD1\xEA\xEE\xEB\xFC\xEA\xEE how much is ";
            question.append(tag).append(" + ").append(tag).append(" = ...?");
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
    std::map<std::pair<Kind, int>, std::string> m_paths;
};

Files files;

void setBytes(benchmark::State& state, const std::string& path) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(std::filesystem::file_size(path)));
}

// The floor: read the file in large blocks and find every line feed.
void readAndMemchr(benchmark::State& state, Kind kind) {
    const std::string& path = files.Path(kind, static_cast<int>(state.range(0)));
    std::unique_ptr<char[]> buffer(new char[256 * 1024]);
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        std::size_t lines = 0;
        ssize_t n;
        while ((n = ::read(fd, buffer.get(), 256 * 1024)) > 0) {
            const char* p = buffer.get();
            const char* end = p + n;
            while (const void* lf = std::memchr(p, '\n', static_cast<std::size_t>(end - p))) {
                ++lines;
                p = static_cast<const char*>(lf) + 1;
            }
        }
        ::close(fd);
        benchmark::DoNotOptimize(lines);
    }
    setBytes(state, path);
}

void check(benchmark::State& state) {
    const std::string& path = files.Path(Kind::Exm, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::string bytes;
        if (ReadFileBytes(path, bytes)) {
            state.SkipWithError("cannot read");
            return;
        }
        const Diagnostics found = CheckTestBytes(bytes);
        benchmark::DoNotOptimize(found.size());
    }
    setBytes(state, path);
}

void exportTo(benchmark::State& state, Kind to) {
    const std::string& path = files.Path(Kind::Exm, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        Conversion test;
        if (ReadTestQuestions(path, test)) {
            state.SkipWithError("cannot read");
            return;
        }
        const Conversion out =
            to == Kind::Gift ? WriteGift(test.questions) : WriteAiken(test.questions);
        benchmark::DoNotOptimize(out.text.data());
    }
    setBytes(state, path);
}

void importFrom(benchmark::State& state, Kind from) {
    const int questions = static_cast<int>(state.range(0));
    const std::string& path = files.Path(from, questions);
    for (auto _ : state) {
        std::string bytes;
        if (ReadFileBytes(path, bytes)) {
            state.SkipWithError("cannot read");
            return;
        }
        const Conversion read = from == Kind::Gift ? ReadGift(bytes) : ReadAiken(bytes);
        const std::string text = TestTextOf(read.questions);
        benchmark::DoNotOptimize(text.data());
        if (read.written != questions) {
            state.SkipWithError("not every question came over");
            return;
        }
    }
    setBytes(state, path);
}

#define EXAMORA_SIZES ->Arg(25000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond)

BENCHMARK_CAPTURE(readAndMemchr, exm, Kind::Exm) EXAMORA_SIZES;
BENCHMARK(check) EXAMORA_SIZES;
BENCHMARK_CAPTURE(exportTo, gift, Kind::Gift) EXAMORA_SIZES;
BENCHMARK_CAPTURE(exportTo, aiken, Kind::Aiken) EXAMORA_SIZES;
BENCHMARK_CAPTURE(readAndMemchr, gift, Kind::Gift) EXAMORA_SIZES;
BENCHMARK_CAPTURE(importFrom, gift, Kind::Gift) EXAMORA_SIZES;
BENCHMARK_CAPTURE(readAndMemchr, aiken, Kind::Aiken) EXAMORA_SIZES;
BENCHMARK_CAPTURE(importFrom, aiken, Kind::Aiken) EXAMORA_SIZES;

} // namespace
