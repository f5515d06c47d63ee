// SPDX-License-Identifier: GPL-3.0-or-later
#include "questioncheck.h"

#include "testfile.h"

namespace examora {

namespace {

QString unsafeCharText(char c) {
    switch (c) {
    case '~':
        return QStringLiteral("Нельзя использовать символ ~ (тильда): он означает конец теста!");
    case CorrectMark:
        return QStringLiteral("В ответах нельзя использовать символ ` (обратная кавычка): он "
                              "отмечает правильный ответ!");
    case '\x1A':
        return QStringLiteral("Нельзя использовать символ с кодом 1A: он означает конец файла!");
    default:
        return QStringLiteral(
            "Нельзя использовать перевод строки: каждый текст занимает одну строку файла!");
    }
}

} // namespace

QString MissingInputRefusal(const Question& q) {
    bool anyEmpty = q.info.empty() || q.question.empty();
    for (const std::string& a : q.answers)
        anyEmpty = anyEmpty || a.empty();
    if (q.right < 0 && anyEmpty)
        return QStringLiteral("Вы должны заполнить все поля и отметить правильный ответ!");
    if (q.right < 0)
        return QStringLiteral("Вы должны отметить правильный ответ!");
    if (anyEmpty)
        return QStringLiteral("Вы должны заполнить все поля!");
    return {};
}

QString UnsafeTextRefusal(const Question& q) {
    if (auto c = FindUnsafeTestChar(q.info, false))
        return unsafeCharText(*c);
    if (auto c = FindUnsafeTestChar(q.question, false))
        return unsafeCharText(*c);
    for (const std::string& a : q.answers)
        if (auto c = FindUnsafeTestChar(a, true))
            return unsafeCharText(*c);
    return {};
}

} // namespace examora
