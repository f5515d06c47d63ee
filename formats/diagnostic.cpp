// SPDX-License-Identifier: GPL-3.0-or-later
#include "diagnostic.h"

#include <unordered_map>

namespace examora::formats {

std::string_view SeverityWord(Severity severity) {
    switch (severity) {
    case Severity::Error:
        return "ошибка";
    case Severity::Warning:
        return "предупреждение";
    case Severity::Note:
        return "замечание";
    }
    return "ошибка";
}

std::string FormatDiagnostic(std::string_view file, const Diagnostic& d) {
    std::string out(file);
    if (d.line > 0) {
        out += ':' + std::to_string(d.line);
        if (d.column > 0) {
            out += ':' + std::to_string(d.column);
        }
    }
    out += ": ";
    out += SeverityWord(d.severity);
    out += ": ";
    out += d.text;
    return out;
}

bool HasErrors(const Diagnostics& diagnostics) {
    for (const Diagnostic& d : diagnostics) {
        if (d.severity == Severity::Error) {
            return true;
        }
    }
    return false;
}

namespace {

// The words of a finding without what it quotes (the question, a name) and its numbers.
std::string causeOf(const std::string& text) {
    constexpr std::string_view kOpen = "«";
    constexpr std::string_view kClose = "»";
    std::string key;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text.compare(i, kOpen.size(), kOpen) == 0) {
            const std::size_t close = text.find(kClose, i + kOpen.size());
            if (close != std::string::npos) {
                key += "«…»";
                i = close + kClose.size();
                continue;
            }
        }
        const char c = text[i++];
        const bool digit = c >= '0' && c <= '9';
        if (!digit || key.empty() || key.back() != '#') {
            key.push_back(digit ? '#' : c);
        }
    }
    return key;
}

struct Repeats {
    int seen = 0;
    int emitted = 0;
    long long first = 0; // the line of the first finding left out
    long long last = 0;
};

} // namespace

void SummariseRepeats(Diagnostics& diagnostics, int shown) {
    std::unordered_map<std::string, Repeats> repeats;
    std::vector<std::string> causes(diagnostics.size());
    for (std::size_t i = 0; i < diagnostics.size(); ++i) {
        const Diagnostic& d = diagnostics[i];
        if (d.severity == Severity::Error) {
            continue;
        }
        causes[i] = causeOf(d.text);
        Repeats& r = repeats[causes[i]];
        if (++r.seen == shown + 1) {
            r.first = d.line;
        }
        r.last = d.line;
    }
    Diagnostics kept;
    kept.reserve(diagnostics.size());
    for (std::size_t i = 0; i < diagnostics.size(); ++i) {
        Diagnostic& d = diagnostics[i];
        if (d.severity == Severity::Error) {
            kept.push_back(std::move(d));
            continue;
        }
        Repeats& r = repeats[causes[i]];
        if (++r.emitted <= shown) {
            kept.push_back(std::move(d));
        } else if (r.emitted == shown + 1) {
            const std::string lines = r.first == r.last ? " (строка " + std::to_string(r.first)
                                                        : " (строки " + std::to_string(r.first) +
                                                              "–" + std::to_string(r.last);
            kept.push_back({d.line, 0, d.severity,
                            "то же у других вопросов («" + causes[i] + "»): ещё " +
                                std::to_string(r.seen - shown) + lines + "); показаны первые " +
                                std::to_string(shown)});
        }
    }
    diagnostics = std::move(kept);
}

} // namespace examora::formats
