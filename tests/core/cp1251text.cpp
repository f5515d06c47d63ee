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

std::string TestFileBytes(const std::vector<std::string>& utf8Lines) {
    std::string bytes;
    for (const std::string& line : utf8Lines) {
        bytes += Cp1251(line) + "\r\n";
    }
    return bytes + "\x7E\xCE\xEA\x61\x79\x21";
}

const std::vector<std::string>& TwoQuestionExampleLines() {
    static const std::vector<std::string> lines = {
        "Выберите одно слово.",
        "1. Столица Франции — ...",
        "1. Лион",
        "`2. Париж",
        "3. Марсель",
        "4. Ницца",
        "Сосчитайте.",
        "2. Сколько будет два плюс два?",
        "1. Три",
        "2. Пять",
        "3. Шесть",
        "`4. Четыре",
    };
    return lines;
}

} // namespace examora::test
