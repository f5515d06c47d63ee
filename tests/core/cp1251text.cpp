// SPDX-License-Identifier: GPL-3.0-or-later
#include "cp1251text.h"

namespace examora::test {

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
