// Arbitrary bytes as an Aiken file. What the reader carries over must be test text with one right
// answer, and the writer's text must read back the same.
#include "aiken.h"
#include "exchange.h"
#include "fuzzcheck.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

using namespace examora;
using namespace examora::formats;
using examora::fuzz::Check;

constexpr bool kAiken = true;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const Conversion read = ReadAiken(bytes);
    examora::fuzz::CheckConversion(read, kAiken);
    const Conversion written = WriteAiken(read.questions);
    if (!HasErrors(written.diagnostics)) {
        const Conversion again = ReadAiken(written.text);
        examora::fuzz::CheckConversion(again, kAiken);
        Check(again.diagnostics.empty());
        Check(TestTextOf(again.questions) == TestTextOf(read.questions));
    }
    return 0;
}
