// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary bytes through the player's line loader, its rule for whole numbers and the quiz run,
// each checked against a plain model of the rule. Input: byte 0 picks the text box's capacity,
// the rest is the file's bytes; every line of it, and the bytes themselves, are also read as
// whole numbers, and the loaded lines are answered to the end as a quiz, the choices taken from
// the bytes in turn.
#include "logic/formerror.h"
#include "logic/linereader.h"
#include "logic/quizrun.h"
#include "logic/quizscreen.h"
#include "logic/wholenumber.h"

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// Lines end at CR LF, a lone CR or a lone LF; a NUL ends the text; a break at the very end
// starts no further line.
std::vector<std::string> modelLines(std::string_view bytes) {
    bytes = bytes.substr(0, bytes.find('\0'));
    std::vector<std::string> lines;
    std::string current;
    bool open = false;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(current);
            current.clear();
            open = false;
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
                ++i;
            }
        } else {
            current.push_back(c);
            open = true;
        }
    }
    if (open) {
        lines.push_back(current);
    }
    return lines;
}

std::optional<std::int32_t> modelNumber(std::string_view text) {
    const std::size_t start = text.find_first_not_of(' ');
    if (start == std::string_view::npos) {
        return std::nullopt;
    }
    text.remove_prefix(start);
    int base = 10;
    if (text.starts_with('$') || text.starts_with('x') || text.starts_with('X')) {
        text.remove_prefix(1);
        base = 16;
    } else if (text.starts_with("0x") || text.starts_with("0X")) {
        text.remove_prefix(2);
        base = 16;
    }
    bool negative = false;
    if (base == 10 && (text.starts_with('+') || text.starts_with('-'))) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // from_chars takes no sign or prefix of its own here: digits only, all of them.
    if (text.empty() || text.front() == '-' || text.front() == '+') {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    if (base == 16) {
        if (value > 0xFFFFFFFFu) {
            return std::nullopt;
        }
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
    }
    if (value > (negative ? 2147483648u : 2147483647u)) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(negative ? -static_cast<std::int64_t>(value)
                                              : static_cast<std::int64_t>(value));
}

void checkNumber(std::string_view text) {
    const auto parsed = player::ParseWholeNumber(text);
    check(parsed == modelNumber(text));
    try {
        check(player::ReadWholeNumber(text) == parsed);
    } catch (const player::FormError& e) {
        check(!parsed);
        // Compared as C strings: the text may hold a NUL, and what() ends there.
        const std::string expected = "'" + std::string(text) + "' is not a valid integer value";
        check(std::strcmp(e.what(), expected.c_str()) == 0);
    }
}

// The loaded lines as the model has them, or the capacity refusal when they take more.
void checkLoaded(const std::vector<std::string>& model, std::size_t capacity,
                 const std::optional<player::LineList>& loaded, const std::string& error) {
    std::size_t length = 0;
    for (const std::string& line : model) {
        length += line.size() + 2;
    }
    if (length > capacity) {
        check(!loaded && error == "Text exceeds memo capacity");
        return;
    }
    check(loaded.has_value());
    check(loaded->count() == static_cast<int>(model.size()));
    check(loaded->textLength() == length);
    for (int i = 0; i < loaded->count(); ++i) {
        const std::string& line = model[static_cast<std::size_t>(i)];
        check(loaded->wholeLine(i) == line);
        check(loaded->line(i) == line.substr(0, player::kMaxLineLength));
    }
    check(loaded->line(-1).empty() && loaded->line(loaded->count()).empty());
}

// What the quiz shows, and the choice the pupil makes at each item.
class ScriptedScreen : public player::QuizScreen {
  public:
    explicit ScriptedScreen(std::string_view choices) : m_choices(choices) {}

    void setQuestionText(const std::string& text) override { question = text; }
    void clearOptions() override { options.clear(); }
    void addOption(const std::string& text) override { options.push_back(text); }
    // -1 (none) to 2, from the bytes in turn.
    int chosenOption() const override {
        if (m_choices.empty()) {
            return -1;
        }
        const auto byte = static_cast<unsigned char>(m_choices[m_turn % m_choices.size()]);
        return static_cast<int>(byte % 4u) - 1;
    }
    void disableNext() override { ended = true; }
    void setMark(const std::string& text) override { mark = text; }
    void showMark() override { ++markShown; }

    void turn() { ++m_turn; }

    std::string question;
    std::vector<std::string> options;
    bool ended = false;
    std::string mark;
    int markShown = 0;

  private:
    std::string_view m_choices;
    std::size_t m_turn = 0;
};

// The quiz over the loaded lines: an item is five lines from its start, a further item needs two
// lines after the current one, its key is a whole number (an unreadable one throws and ends the
// run there, as the program's error report does), and the mark counts the choices (1 to 3, 0 for
// none) equal to their item's key.
void checkQuiz(const player::LineList& lines, std::string_view choices) {
    ScriptedScreen screen(choices);
    player::QuizRun run;
    std::vector<std::int32_t> keys;
    // Runs a step that shows the item starting at `start`; false when its key stopped it.
    const auto shows = [&](int start, const auto& step) {
        const std::optional<std::int32_t> key = player::ParseWholeNumber(lines.line(start + 4));
        try {
            step();
        } catch (const player::FormError&) {
            check(!key);
            return false;
        }
        check(key.has_value());
        check(screen.question == lines.line(start) && screen.options.size() == 3);
        check(screen.options[2] == lines.line(start + 3));
        keys.push_back(*key);
        return true;
    };
    run.create();
    if (!shows(0, [&] { run.loadFirstQuestion(lines, screen); })) {
        return;
    }
    int right = 0;
    for (int item = 0;; ++item) {
        check(item <= lines.count() / 5);
        right += keys.back() == screen.chosenOption() + 1 ? 1 : 0;
        const int start = 5 * (item + 1);
        if (lines.count() - 1 <= start) {
            run.next(lines, screen);
            break;
        }
        if (!shows(start, [&] { run.next(lines, screen); })) {
            return;
        }
        check(!screen.ended);
        screen.turn();
    }
    check(screen.ended && screen.markShown == 1);
    check(run.QuestionNo == static_cast<std::int32_t>(keys.size()));
    check(run.RightCount == right);
    check(run.Percent >= 0 && run.Percent <= 100);
    check(screen.mark.size() == 1 && screen.mark[0] >= '2' && screen.mark[0] <= '5');
}

const std::string& workPath() {
    static const std::string path =
        std::string(::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + "/fuzz_player-" +
        std::to_string(::getpid()) + ".txt";
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    // Small capacities reach the refusal; 255 stands for the real box.
    const std::size_t capacity =
        data[0] == 255 ? player::kTextBoxCapacity : std::size_t{data[0]} * 16u;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::vector<std::string> model = modelLines(bytes);

    std::optional<player::LineList> split;
    std::string splitError;
    try {
        split = player::SplitLines(bytes, capacity);
    } catch (const player::FormError& e) {
        splitError = e.what();
    }
    checkLoaded(model, capacity, split, splitError);
    if (split) {
        checkQuiz(*split, bytes.substr(0, 256));
    }

    {
        std::FILE* out = std::fopen(workPath().c_str(), "wb");
        check(out != nullptr);
        check(std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size());
        std::fclose(out);
    }
    std::optional<player::LineList> read;
    std::string readError;
    try {
        read = player::ReadLineFile(workPath(), capacity);
    } catch (const player::FormError& e) {
        readError = e.what();
    }
    ::unlink(workPath().c_str());
    checkLoaded(model, capacity, read, readError);

    checkNumber(bytes.substr(0, 64));
    for (std::size_t i = 0; i < model.size() && i < 16; ++i) {
        checkNumber(model[i]);
    }
    return 0;
}
