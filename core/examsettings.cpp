// SPDX-License-Identifier: GPL-3.0-or-later
#include "examsettings.h"

#include "atomicfile.h"
#include "nativefile.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>

namespace examora {

namespace {

enum class Key { ShuffleQuestions, ShuffleAnswers, HideCounters, TimeLimitMinutes, ShowWrongList };

constexpr std::array<std::string_view, 5> kKeys = {
    "ShuffleQuestions", "ShuffleAnswers", "HideCounters", "TimeLimitMinutes", "ShowWrongList"};

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) {
        s.remove_prefix(1);
    }
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) {
        s.remove_suffix(1);
    }
    return s;
}

std::optional<int> number(std::string_view text, int max) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [at, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || at != end || value < 0 || value > max) {
        return std::nullopt;
    }
    return value;
}

bool set(ExamSettings& s, Key key, std::string_view value) {
    if (key == Key::TimeLimitMinutes) {
        const auto minutes = number(value, kMaxTimeLimitMinutes);
        if (minutes) {
            s.timeLimitMinutes = *minutes;
        }
        return minutes.has_value();
    }
    const auto flag = number(value, 1);
    if (!flag) {
        return false;
    }
    const bool on = *flag == 1;
    switch (key) {
    case Key::ShuffleQuestions:
        s.shuffleQuestions = on;
        break;
    case Key::ShuffleAnswers:
        s.shuffleAnswers = on;
        break;
    case Key::HideCounters:
        s.hideCounters = on;
        break;
    case Key::ShowWrongList:
        s.showWrongList = on;
        break;
    case Key::TimeLimitMinutes:
        break;
    }
    return true;
}

} // namespace

ExamSettings ExamSettings::ForAnyTest() {
    ExamSettings s;
    s.shuffleQuestions = true;
    s.shuffleAnswers = true;
    s.hideCounters = true;
    return s;
}

ExamSettings ExamSettings::Stricter(const ExamSettings& a, const ExamSettings& b) {
    ExamSettings s;
    s.shuffleQuestions = a.shuffleQuestions || b.shuffleQuestions;
    s.shuffleAnswers = a.shuffleAnswers || b.shuffleAnswers;
    s.hideCounters = a.hideCounters || b.hideCounters;
    s.showWrongList = a.showWrongList && b.showWrongList;
    if (a.timeLimitMinutes == 0 || b.timeLimitMinutes == 0) {
        s.timeLimitMinutes = std::max(a.timeLimitMinutes, b.timeLimitMinutes);
    } else {
        s.timeLimitMinutes = std::min(a.timeLimitMinutes, b.timeLimitMinutes);
    }
    return s;
}

std::string ExamSettingsPath(const std::string& testPath) {
    return testPath + std::string(kExamSettingsSuffix);
}

std::string FormatExamSettings(const ExamSettings& s) {
    const int values[] = {s.shuffleQuestions, s.shuffleAnswers, s.hideCounters, s.timeLimitMinutes,
                          s.showWrongList};
    std::string text;
    for (std::size_t i = 0; i < kKeys.size(); ++i) {
        text.append(kKeys[i]).append("=").append(std::to_string(values[i])).append("\r\n");
    }
    return text;
}

std::optional<ExamSettings> ParseExamSettings(std::string_view text, ExamSettingsFault* fault) {
    auto refuse = [fault](ExamSettingsFault::Kind kind, int line, std::string_view key) {
        if (fault != nullptr) {
            *fault = {kind, line, std::string(key)};
        }
        return std::nullopt;
    };
    if (text.size() > kMaxExamSettingsBytes) {
        return refuse(ExamSettingsFault::Kind::TooLarge, 0, {});
    }
    ExamSettings settings;
    std::array<bool, kKeys.size()> seen{};
    int lineNumber = 0;
    while (!text.empty()) {
        ++lineNumber;
        const std::size_t lf = text.find('\n');
        const std::string_view line = trim(text.substr(0, lf));
        text.remove_prefix(lf == std::string_view::npos ? text.size() : lf + 1);
        if (line.empty() || line.front() == ';' || line.front() == '#') {
            continue;
        }
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos) {
            return refuse(ExamSettingsFault::Kind::NotKeyValue, lineNumber, {});
        }
        const std::string_view key = trim(line.substr(0, eq));
        const std::string_view value = trim(line.substr(eq + 1));
        std::size_t k = 0;
        while (k < kKeys.size() && kKeys[k] != key) {
            ++k;
        }
        if (k == kKeys.size()) {
            return refuse(ExamSettingsFault::Kind::UnknownKey, lineNumber, key);
        }
        if (seen[k]) {
            return refuse(ExamSettingsFault::Kind::RepeatedKey, lineNumber, key);
        }
        seen[k] = true;
        if (!set(settings, static_cast<Key>(k), value)) {
            return refuse(ExamSettingsFault::Kind::BadValue, lineNumber, key);
        }
    }
    return settings;
}

std::optional<FileError> ReadExamSettingsFile(const std::string& testPath, ExamSettingsRead& out) {
    const std::string path = ExamSettingsPath(testPath);
    ExamSettingsRead read;
    native::File file;
    if (const int code = native::OpenForReading(path, file)) {
        if (code == ENOENT) {
            out = read;
            return std::nullopt;
        }
        return native::ErrorOf(FileError::Action::Open, path, code);
    }
    std::string bytes;
    char buffer[4096];
    for (;;) {
        int code = 0;
        const long long n = native::ReadSome(file, buffer, sizeof buffer, &code);
        if (n < 0) {
            return native::ErrorOf(FileError::Action::Open, path, code);
        }
        if (n == 0) {
            break;
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
        // One byte past the bound is enough to refuse the file.
        if (bytes.size() > kMaxExamSettingsBytes) {
            break;
        }
    }
    read.found = true;
    ExamSettingsFault fault;
    if (auto settings = ParseExamSettings(bytes, &fault)) {
        read.settings = *settings;
    } else {
        read.fault = fault;
    }
    out = read;
    return std::nullopt;
}

std::optional<FileError> WriteExamSettingsFile(const std::string& testPath,
                                               const std::optional<ExamSettings>& settings) {
    const std::string path = ExamSettingsPath(testPath);
    if (settings) {
        return WriteFileAtomically(path, FormatExamSettings(*settings));
    }
    if (const int code = native::RemoveFile(path); code != 0 && code != ENOENT) {
        return native::ErrorOf(FileError::Action::Replace, path, code);
    }
    return std::nullopt;
}

} // namespace examora
