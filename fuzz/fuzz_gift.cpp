// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary bytes as a GIFT file. What the reader carries over must be test text a test file can
// hold, and whatever the writer then writes without an error must read back the same.
#include "fuzzcheck.h"
#include "gift.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    examora::fuzz::CheckRoundTrip(bytes, examora::formats::ReadGift, examora::formats::WriteGift,
                                  false);
    return 0;
}
