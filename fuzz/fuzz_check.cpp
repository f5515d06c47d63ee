// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary bytes as a test file for the checker. Its findings must point into the file, and a
// file it finds nothing in must be one that every reader takes apart into whole questions with
// one right answer each.
#include "diagnostic.h"
#include "exchange.h"
#include "fuzzcheck.h"
#include "testcheck.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unistd.h>

namespace {

using namespace examora;
using namespace examora::formats;
using examora::fuzz::Check;

const std::string& workPath() {
    static const std::string path =
        std::string(::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + "/fuzz_check-" +
        std::to_string(::getpid()) + ".exm";
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const Diagnostics found = CheckTestBytes(bytes);
    const long long lines =
        static_cast<long long>(std::count(bytes.begin(), bytes.end(), '\n')) + 1;
    for (const Diagnostic& d : found) {
        Check(d.line >= 0 && d.line <= lines && d.column >= 0 && !d.text.empty());
        Check(d.column <= static_cast<long long>(size) + 1);
    }
    if (!found.empty()) {
        return 0;
    }
    {
        FILE* out = std::fopen(workPath().c_str(), "wb");
        Check(out != nullptr);
        Check(std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size());
        std::fclose(out);
    }
    Conversion test;
    Check(!ReadTestQuestions(workPath(), test));
    ::unlink(workPath().c_str());
    Check(test.diagnostics.empty());
    Check(test.found == static_cast<int>(test.questions.size()));
    for (const ExchangeQuestion& q : test.questions) {
        Check(q.RightCount() == 1);
    }
    return 0;
}
