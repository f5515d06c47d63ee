// SPDX-License-Identifier: GPL-3.0-or-later
#include "cp1251text.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <stdexcept>

namespace examora::test {

std::string Cp1251(std::string_view utf8) {
    if (utf8.empty()) {
        return std::string();
    }
    const int inSize = static_cast<int>(utf8.size());
    const int wideSize =
        ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), inSize, nullptr, 0);
    if (wideSize <= 0) {
        throw std::runtime_error("not UTF-8: " + std::string(utf8));
    }
    std::wstring wide(static_cast<std::size_t>(wideSize), L'\0');
    ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), inSize, wide.data(),
                          wideSize);
    std::string out(wide.size() * 2, '\0');
    BOOL lossy = FALSE;
    const int n = ::WideCharToMultiByte(1251, WC_NO_BEST_FIT_CHARS, wide.data(), wideSize,
                                        out.data(), static_cast<int>(out.size()), nullptr, &lossy);
    if (n <= 0 || lossy) {
        throw std::runtime_error("not representable in Windows-1251: " + std::string(utf8));
    }
    out.resize(static_cast<std::size_t>(n));
    return out;
}

} // namespace examora::test
