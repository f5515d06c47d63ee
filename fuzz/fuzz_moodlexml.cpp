// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary bytes as a Moodle XML file. What the reader carries over must be test text a test file
// can hold, and whatever the writer then writes without an error must read back the same.
#include "fuzzcheck.h"
#include "moodlexml.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    examora::fuzz::CheckRoundTrip(bytes, examora::formats::ReadMoodleXml,
                                  examora::formats::WriteMoodleXml, false);
    return 0;
}
