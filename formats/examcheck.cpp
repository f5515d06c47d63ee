// SPDX-License-Identifier: GPL-3.0-or-later
#include "examcheck.h"

#include "runorder.h"

namespace examora::formats {

std::string ExamSettingsFaultText(const ExamSettingsFault& fault) {
    using Kind = ExamSettingsFault::Kind;
    switch (fault.kind) {
    case Kind::NotKeyValue:
        return "строка не вида «параметр=значение»";
    case Kind::UnknownKey:
        return "неизвестный параметр «" + fault.key + "»";
    case Kind::BadValue:
        return fault.key == "TimeLimitMinutes" ? "время теста — целое число минут от 0 до " +
                                                     std::to_string(kMaxTimeLimitMinutes)
                                               : "значение параметра «" + fault.key + "» — 0 или 1";
    case Kind::RepeatedKey:
        return "параметр «" + fault.key + "» задан второй раз";
    case Kind::TooLarge:
        return "файл больше " + std::to_string(kMaxExamSettingsBytes / 1024) +
               " КБ: это не настройки экзамена";
    }
    return "настройки экзамена не читаются";
}

Diagnostics CheckExamSettings(const ExamSettings& s, int questionCount) {
    Diagnostics found;
    auto add = [&found](Severity severity, std::string text) {
        found.push_back({0, 0, severity, std::move(text)});
    };
    if (s.shuffleQuestions && questionCount > kMaxShuffledQuestions) {
        add(Severity::Error, "в тесте " + std::to_string(questionCount) +
                                 " вопросов: перемешать можно не больше " +
                                 std::to_string(kMaxShuffledQuestions));
    }
    if (s.shuffleQuestions && questionCount < 2) {
        add(Severity::Warning, "вопросы перемешиваются, но в тесте их меньше двух");
    }
    if (questionCount == 0 && (s.shuffleAnswers || s.timeLimitMinutes > 0)) {
        add(Severity::Warning, "настройки экзамена заданы для теста без вопросов");
    }
    // A minute for ten questions is the least a pupil can read them in.
    if (s.timeLimitMinutes > 0 && s.timeLimitMinutes * 10LL < questionCount) {
        add(Severity::Note, "на " + std::to_string(questionCount) + " вопросов дано " +
                                std::to_string(s.timeLimitMinutes) +
                                " мин.: меньше минуты на десять вопросов");
    }
    return found;
}

Diagnostics CheckExamSettingsBytes(std::string_view bytes, int questionCount) {
    ExamSettingsFault fault;
    if (const auto settings = ParseExamSettings(bytes, &fault)) {
        return CheckExamSettings(*settings, questionCount);
    }
    return {{fault.line, 0, Severity::Error, ExamSettingsFaultText(fault)}};
}

} // namespace examora::formats
