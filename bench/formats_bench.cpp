// SPDX-License-Identifier: GPL-3.0-or-later
// check, import and export of large tests, each beside the least any of them has to do: read the
// same bytes and find their line feeds. The final atomic save is left out (its fsync is the
// file system's time, not the conversion's).
#include "benchfiles.h"
#include "exchange.h"
#include "linereader.h"
#include "testcheck.h"
#include "testfile.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

using namespace examora;
using namespace examora::formats;

enum class Kind { Exm, Gift, Aiken, Xml };

ExchangeFormat formatOf(Kind kind) {
    return kind == Kind::Gift    ? ExchangeFormat::Gift
           : kind == Kind::Aiken ? ExchangeFormat::Aiken
                                 : ExchangeFormat::MoodleXml;
}

const char* extensionOf(Kind kind) {
    return kind == Kind::Gift ? ".gift" : kind == Kind::Aiken ? ".txt" : ".xml";
}

// Generated files, one per kind and size.
class Files {
  public:
    const std::string& Path(Kind kind, int questions) {
        std::string& path = m_paths[{kind, questions}];
        if (!path.empty()) {
            return path;
        }
        const std::string exm =
            bench::BenchFolder() + "/formats" + std::to_string(questions) + ".exm";
        if (kind == Kind::Exm) {
            if (WriteTestFile(exm, bench::GeneratedTestText(questions))) {
                throw std::runtime_error("cannot write " + exm);
            }
            return path = exm;
        }
        Conversion test;
        if (ReadTestQuestions(Path(Kind::Exm, questions), test)) {
            throw std::runtime_error("cannot read the test");
        }
        const Conversion out = WriteExchange(formatOf(kind), test.questions);
        path = bench::BenchFolder() + "/formats" + std::to_string(questions) + extensionOf(kind);
        FILE* f = std::fopen(path.c_str(), "wb");
        if (f == nullptr ||
            std::fwrite(out.text.data(), 1, out.text.size(), f) != out.text.size()) {
            throw std::runtime_error("cannot write " + path);
        }
        std::fclose(f);
        return path;
    }

  private:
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
    std::unique_ptr<char[]> buffer(new char[LineReader::kBufferSize]);
    for (auto _ : state) {
        benchmark::DoNotOptimize(bench::ReadLinePrefix(path, 1LL << 40, buffer.get()));
    }
    setBytes(state, path);
}

// The pieces a conversion hands to the file go nowhere: they are counted, not written.
ByteSink counting(std::size_t& bytes) {
    return [&bytes](std::string_view piece) -> std::optional<FileError> {
        bytes += piece.size();
        return std::nullopt;
    };
}

void check(benchmark::State& state) {
    const std::string& path = files.Path(Kind::Exm, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        Diagnostics found;
        if (CheckTestFile(path, found)) {
            state.SkipWithError("cannot read");
            return;
        }
        benchmark::DoNotOptimize(found.size());
    }
    setBytes(state, path);
}

void exportTo(benchmark::State& state, Kind to) {
    const std::string& path = files.Path(Kind::Exm, static_cast<int>(state.range(0)));
    std::size_t bytes = 0;
    const ByteSink sink = counting(bytes);
    for (auto _ : state) {
        Conversion out;
        if (ExportTest(formatOf(to), path, sink, out)) {
            state.SkipWithError("cannot read");
            return;
        }
        benchmark::DoNotOptimize(bytes);
    }
    setBytes(state, path);
}

void importFrom(benchmark::State& state, Kind from) {
    const int questions = static_cast<int>(state.range(0));
    const std::string& path = files.Path(from, questions);
    std::size_t written = 0;
    const ByteSink sink = counting(written);
    for (auto _ : state) {
        std::string bytes;
        if (ReadFileBytes(path, bytes)) {
            state.SkipWithError("cannot read");
            return;
        }
        Conversion read;
        ImportTest(formatOf(from), bytes, sink, read);
        benchmark::DoNotOptimize(written);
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
BENCHMARK_CAPTURE(exportTo, xml, Kind::Xml) EXAMORA_SIZES;
BENCHMARK_CAPTURE(readAndMemchr, xml, Kind::Xml) EXAMORA_SIZES;
BENCHMARK_CAPTURE(importFrom, xml, Kind::Xml) EXAMORA_SIZES;

} // namespace
