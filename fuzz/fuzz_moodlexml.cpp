// Arbitrary bytes as a Moodle XML file. What the reader carries over must be test text a test file
// can hold, and whatever the writer then writes without an error must read back the same.
#include "exchange.h"
#include "fuzzcheck.h"
#include "moodlexml.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

using namespace examora;
using namespace examora::formats;
using examora::fuzz::Check;

constexpr bool kAiken = false;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const Conversion read = ReadMoodleXml(bytes);
    examora::fuzz::CheckConversion(read, kAiken);
    const Conversion written = WriteMoodleXml(read.questions);
    if (!HasErrors(written.diagnostics)) {
        const Conversion again = ReadMoodleXml(written.text);
        examora::fuzz::CheckConversion(again, kAiken);
        // Several right answers are still worth a warning on the way back; nothing worse is.
        Check(!HasErrors(again.diagnostics));
        Check(TestTextOf(again.questions) == TestTextOf(read.questions));
    }
    return 0;
}
