// SPDX-License-Identifier: GPL-3.0-or-later
#include "exampletests.h"

#include "cp1251text.h"
#include "testfile.h"

namespace examora::test {

std::vector<ExampleTest> ExampleTests() {
    return {
        {"capitals.exm",
         {
             {"Выберите одно слово.",
              "Столица Франции — ...",
              {"Лион", "Париж", "Марсель", "Ницца"},
              1},
             {"Сосчитайте.", "Сколько будет два плюс два?", {"Три", "Пять", "Шесть", "Четыре"}, 3},
         }},
        {"arithmetic.exm",
         {
             {"Сложение.", "Сколько будет 7 + 8?", {"13", "14", "15", "16"}, 2},
             {"Умножение.", "Чему равно произведение чисел 6 и 7?", {"36", "42", "48", "49"}, 1},
             {"Деление.", "Чему равно частное чисел 144 и 12?", {"11", "14", "12", "13"}, 2},
             {"Порядок действий: сначала умножение, потом сложение.",
              "Сколько будет 2 + 2 * 2?",
              {"6", "8", "4", "10"},
              0},
             {"Вставьте пропущенное число.",
              "Половина числа ... равна 25.",
              {"40", "75", "100", "50"},
              3},
         }},
    };
}

std::string ExampleTestText(const ExampleTest& test) {
    std::string text;
    int number = 0;
    for (const ExampleQuestion& q : test.questions) {
        std::array<std::string, 4> answers;
        for (std::size_t i = 0; i < answers.size(); ++i) {
            answers[i] = Cp1251(q.answers[i]);
        }
        text +=
            FormatQuestionBlock(++number, {Cp1251(q.info), Cp1251(q.question), answers, q.right});
    }
    return text;
}

} // namespace examora::test
