// SPDX-License-Identifier: GPL-3.0-or-later
#include "utf8test.h"

#include "cp1251.h"
#include "unicode1251.h"

#include <algorithm>

namespace examora::formats {

std::optional<Utf8Test> RecogniseUtf8Test(std::string_view bytes) {
    const bool mark = bytes.substr(0, 3) == "\xEF\xBB\xBF";
    if (mark) {
        bytes.remove_prefix(3);
    }
    bool wide = false;
    for (std::size_t i = 0; i < bytes.size();) {
        if (static_cast<unsigned char>(bytes[i]) < 0x80) {
            ++i;
            continue;
        }
        char32_t c = 0;
        const std::size_t n = DecodeUtf8(bytes, i, c);
        if (n == 0) {
            return std::nullopt; // a byte no UTF-8 text holds: Windows-1251
        }
        wide = true;
        i += n;
    }
    if (!mark && !wide) {
        return std::nullopt; // plain ASCII reads the same either way
    }
    Utf8Test test;
    test.cp1251.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        char32_t c = static_cast<unsigned char>(bytes[i]);
        const std::size_t n = c < 0x80 ? 1 : DecodeUtf8(bytes, i, c);
        i += n;
        if (c == '\n' && (test.cp1251.empty() || test.cp1251.back() != '\r')) {
            test.cp1251 += "\r\n"; // a line end of LF alone, as other systems write it
            continue;
        }
        if (const auto b = UnicodeToCp1251(c)) {
            test.cp1251.push_back(static_cast<char>(*b));
            continue;
        }
        test.cp1251.push_back('?');
        if (std::find(test.missing.begin(), test.missing.end(), c) == test.missing.end()) {
            test.missing.push_back(c);
        }
    }
    return test;
}

} // namespace examora::formats
