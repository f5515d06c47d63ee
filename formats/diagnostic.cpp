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

} // namespace

void RepeatSummary::Hide(Repeats& r, long long line, Severity severity) {
    if (r.seen == m_shown + 1) {
        // Its words are known only at the end, with the count.
        r.first = line;
        r.summary = m_kept.size();
        m_kept.push_back({line, 0, severity, std::string()});
    }
    r.last = line;
}

void RepeatSummary::Add(Diagnostic d) {
    if (d.severity == Severity::Error) {
        m_kept.push_back(std::move(d));
        return;
    }
    Repeats& r = m_repeats[causeOf(d.text)];
    if (++r.seen <= m_shown) {
        m_kept.push_back(std::move(d));
        return;
    }
    Hide(r, d.line, d.severity);
}

void RepeatSummary::Add(Diagnostic d, int kind) {
    if (d.severity != Severity::Error && m_kinds.find(kind) == m_kinds.end()) {
        m_kinds[kind] = &m_repeats[causeOf(d.text)];
    }
    Add(std::move(d));
}

bool RepeatSummary::Wants(int kind, long long line, Severity severity) {
    const auto it = m_kinds.find(kind);
    if (severity == Severity::Error || it == m_kinds.end() || it->second->seen < m_shown) {
        return true;
    }
    ++it->second->seen;
    Hide(*it->second, line, severity);
    return false;
}

Diagnostics RepeatSummary::Finish() {
    for (const auto& [cause, r] : m_repeats) {
        if (r.seen <= m_shown) {
            continue;
        }
        const std::string lines = r.first == r.last ? " (строка " + std::to_string(r.first)
                                                    : " (строки " + std::to_string(r.first) + "–" +
                                                          std::to_string(r.last);
        std::string& text = m_kept[r.summary].text;
        text = "то же у других вопросов («";
        text += cause;
        text += "»): ещё ";
        text += std::to_string(r.seen - m_shown);
        text += lines;
        text += "); показаны первые ";
        text += std::to_string(m_shown);
    }
    m_repeats.clear();
    m_kinds.clear();
    return std::move(m_kept);
}

void SummariseRepeats(Diagnostics& diagnostics, int shown) {
    RepeatSummary summary(shown);
    for (Diagnostic& d : diagnostics) {
        summary.Add(std::move(d));
    }
    diagnostics = summary.Finish();
}

} // namespace examora::formats
