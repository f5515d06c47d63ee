// SPDX-License-Identifier: GPL-3.0-or-later
#include "cp1251text.h"

#include <iconv.h>
#include <stdexcept>

namespace examora::test {

std::string Cp1251(std::string_view utf8) {
    iconv_t cd = ::iconv_open("CP1251", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        throw std::runtime_error("iconv has no CP1251");
    }
    std::string in(utf8);
    std::string out(in.size() + 1, '\0');
    char* inPtr = in.data();
    std::size_t inLeft = in.size();
    char* outPtr = out.data();
    std::size_t outLeft = out.size();
    const std::size_t rc = ::iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    ::iconv_close(cd);
    if (rc == static_cast<std::size_t>(-1) || inLeft != 0) {
        throw std::runtime_error("not representable in Windows-1251: " + in);
    }
    out.resize(out.size() - outLeft);
    return out;
}

} // namespace examora::test
