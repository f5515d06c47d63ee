// Arbitrary bytes as an Aiken file. What the reader carries over must be test text with one right
// answer, and the writer's text must read back the same.
#include "aiken.h"
#include "diagnostic.h"
#include "exchange.h"
#include "testfile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

using namespace examora;
using namespace examora::formats;

void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

void checkQuestions(const Conversion& c) {
    check(c.written == static_cast<int>(c.questions.size()));
    check(c.written <= c.found);
    for (const ExchangeQuestion& q : c.questions) {
        check(q.info.empty() && !FindUnsafeTestChar(q.question, false));
        for (const std::string& a : q.answers) {
            check(!FindUnsafeTestChar(a, true));
        }
        check(q.RightCount() == 1);
    }
    for (const Diagnostic& d : c.diagnostics) {
        check(d.line >= 0 && d.column >= 0 && !d.text.empty());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const Conversion read = ReadAiken(bytes);
    checkQuestions(read);
    const Conversion written = WriteAiken(read.questions);
    if (!HasErrors(written.diagnostics)) {
        const Conversion again = ReadAiken(written.text);
        checkQuestions(again);
        check(again.diagnostics.empty());
        check(TestTextOf(again.questions) == TestTextOf(read.questions));
    }
    return 0;
}
