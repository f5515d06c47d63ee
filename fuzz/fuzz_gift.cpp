// Arbitrary bytes as a GIFT file. What the reader carries over must be test text a test file can
// hold, and whatever the writer then writes without an error must read back the same.
#include "diagnostic.h"
#include "exchange.h"
#include "gift.h"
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
        check(!FindUnsafeTestChar(q.info, false) && !FindUnsafeTestChar(q.question, false));
        for (const std::string& a : q.answers) {
            check(!FindUnsafeTestChar(a, true));
        }
        check(q.RightCount() >= 1);
    }
    for (const Diagnostic& d : c.diagnostics) {
        check(d.line >= 0 && d.column >= 0 && !d.text.empty());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const Conversion read = ReadGift(bytes);
    checkQuestions(read);
    const Conversion written = WriteGift(read.questions);
    if (!HasErrors(written.diagnostics)) {
        const Conversion again = ReadGift(written.text);
        checkQuestions(again);
        // Several right answers are still worth a warning on the way back; nothing worse is.
        check(!HasErrors(again.diagnostics));
        check(TestTextOf(again.questions) == TestTextOf(read.questions));
    }
    return 0;
}
