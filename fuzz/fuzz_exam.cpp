// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary bytes as a test's exam settings file, and as the seed and size of a run's order. A
// text that is taken must come back the same through its written form; a refused one names a
// line of it; every order is a permutation.
#include "examcheck.h"
#include "examsettings.h"
#include "fuzzcheck.h"
#include "runorder.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

using examora::fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    examora::ExamSettingsFault fault;
    if (const auto settings = examora::ParseExamSettings(bytes, &fault)) {
        const auto again = examora::ParseExamSettings(examora::FormatExamSettings(*settings));
        Check(again && *again == *settings);
        Check(settings->timeLimitMinutes >= 0 &&
              settings->timeLimitMinutes <= examora::kMaxTimeLimitMinutes);
    } else {
        const long long lines =
            static_cast<long long>(std::count(bytes.begin(), bytes.end(), '\n')) + 1;
        Check(fault.line >= 0 && fault.line <= lines);
        Check(!examora::formats::ExamSettingsFaultText(fault).empty());
    }
    for (const auto& d : examora::formats::CheckExamSettingsBytes(bytes, static_cast<int>(size))) {
        Check(!d.text.empty());
    }

    std::uint64_t seed = 0;
    std::memcpy(&seed, data, std::min(size, sizeof seed));
    const int count = static_cast<int>(size % 300);
    const examora::RunOrder order =
        examora::RunOrder::Draw(count, seed, (size & 1) != 0, (size & 2) != 0);
    std::vector<bool> seen(static_cast<std::size_t>(count));
    for (int p = 0; p < count; ++p) {
        const int block = order.BlockAt(p);
        Check(block >= 0 && block < count && !seen[static_cast<std::size_t>(block)]);
        seen[static_cast<std::size_t>(block)] = true;
        std::array<int, 4> answers = order.AnswersOf(block);
        std::sort(answers.begin(), answers.end());
        Check(answers == (std::array<int, 4>{0, 1, 2, 3}));
    }
    return 0;
}
