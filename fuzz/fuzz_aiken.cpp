// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary bytes as an Aiken file. What the reader carries over must be test text with one right
// answer, and the writer's text must read back the same.
#include "aiken.h"
#include "fuzzcheck.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    examora::fuzz::CheckRoundTrip(bytes, examora::formats::ReadAiken, examora::formats::WriteAiken,
                                  true);
    return 0;
}
