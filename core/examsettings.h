// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "fileerror.h"

#include <optional>
#include <string>
#include <string_view>

namespace examora {

// How a test is given as an exam. They live in a file of their own beside the test (the test's
// name with kExamSettingsSuffix added), so that the test file keeps its bytes for every older
// copy of the program and the rules go wherever the teacher copies the test.
struct ExamSettings {
    bool shuffleQuestions = false;
    bool shuffleAnswers = false;
    bool hideCounters = false;
    int timeLimitMinutes = 0; // 0: no limit
    bool showWrongList = true;

    // What a computer in exam mode uses for a test that brings no settings of its own.
    static ExamSettings ForAnyTest();
    // Each rule as the stricter of the two has it; a time limit the shorter one. A computer in
    // exam mode gives a test its own rules so, and a settings file a pupil could edit never
    // makes the computer's rules weaker.
    static ExamSettings Stricter(const ExamSettings& a, const ExamSettings& b);
    friend bool operator==(const ExamSettings&, const ExamSettings&) = default;
};

inline constexpr std::string_view kExamSettingsSuffix = ".exam";
inline constexpr int kMaxTimeLimitMinutes = 24 * 60;
// Far above the five lines it holds: a larger file is not one of ours.
inline constexpr std::size_t kMaxExamSettingsBytes = std::size_t{64} * 1024;

std::string ExamSettingsPath(const std::string& testPath);

// key=value lines with CR LF, every key written, in a fixed order.
std::string FormatExamSettings(const ExamSettings& settings);

// Why a settings text was refused, and on which line (from 1).
struct ExamSettingsFault {
    enum class Kind { NotKeyValue, UnknownKey, BadValue, RepeatedKey, TooLarge };
    Kind kind = Kind::NotKeyValue;
    int line = 0;
    std::string key; // as written, for UnknownKey, BadValue and RepeatedKey
};

// Blank lines and lines starting with ';' or '#' are skipped; a key left out keeps its default.
// Anything else that is not one of the keys with a value it can take is a fault: a run must not
// go ahead on rules it misread.
std::optional<ExamSettings> ParseExamSettings(std::string_view text,
                                              ExamSettingsFault* fault = nullptr);

struct ExamSettingsRead {
    bool found = false; // no settings file beside the test: found stays false, no error
    ExamSettings settings;
    std::optional<ExamSettingsFault> fault; // set when the file is there but refused
};

// Reads the settings file of the test at testPath. A file that cannot be read is the error; one
// whose text is refused is out.fault.
std::optional<FileError> ReadExamSettingsFile(const std::string& testPath, ExamSettingsRead& out);
// Replaces the settings file atomically; nullopt settings removes it (a missing one is fine).
std::optional<FileError> WriteExamSettingsFile(const std::string& testPath,
                                               const std::optional<ExamSettings>& settings);

} // namespace examora
