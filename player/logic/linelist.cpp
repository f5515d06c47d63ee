// SPDX-License-Identifier: GPL-3.0-or-later
#include "linelist.h"

namespace player {

std::string LineList::line(int index) const {
    std::string text = wholeLine(index);
    if (text.size() > kMaxLineLength)
        text.resize(kMaxLineLength);
    return text;
}

std::string LineList::wholeLine(int index) const {
    if (index < 0 || index >= count())
        return {};
    const std::size_t i = static_cast<std::size_t>(index);
    const std::size_t begin = i == 0 ? 0 : m_ends[i - 1];
    return m_chars.substr(begin, m_ends[i] - begin);
}

void LineList::append(std::string_view line) {
    m_chars.append(line);
    m_ends.push_back(m_chars.size());
}

void LineList::clear() {
    m_chars.clear();
    m_ends.clear();
}

} // namespace player
