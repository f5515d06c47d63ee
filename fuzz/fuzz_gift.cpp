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

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

void CheckQuestions(const Conversion& c) {
    Check(c.written == static_cast<int>(c.questions.size()));
    Check(c.written <= c.found);
    for (const ExchangeQuestion& q : c.questions) {
        Check(!FindUnsafeTestChar(q.info, false) && !FindUnsafeTestChar(q.question, false));
        for (const std::string& a : q.answers) {
            Check(!FindUnsafeTestChar(a, true));
        }
        Check(q.RightCount() >= 1);
    }
    for (const Diagnostic& d : c.diagnostics) {
        Check(d.line >= 0 && d.column >= 0 && !d.text.empty());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const Conversion read = ReadGift(bytes);
    CheckQuestions(read);
    const Conversion written = WriteGift(read.questions);
    if (!HasErrors(written.diagnostics)) {
        const Conversion again = ReadGift(written.text);
        CheckQuestions(again);
        // Several right answers are still worth a warning on the way back; nothing worse is.
        Check(!HasErrors(again.diagnostics));
        Check(TestTextOf(again.questions) == TestTextOf(read.questions));
    }
    return 0;
}
