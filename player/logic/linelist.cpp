#include "linelist.h"

namespace player {

std::string LineList::line(int index) const {
    std::string text = wholeLine(index);
    if (text.size() > maxLineLength)
        text.resize(maxLineLength);
    return text;
}

std::string LineList::wholeLine(int index) const {
    if (index < 0 || index >= count())
        return {};
    const std::size_t i = static_cast<std::size_t>(index);
    const std::size_t begin = i == 0 ? 0 : ends_[i - 1];
    return chars_.substr(begin, ends_[i] - begin);
}

void LineList::append(std::string_view line) {
    chars_.append(line);
    ends_.push_back(chars_.size());
}

void LineList::clear() {
    chars_.clear();
    ends_.clear();
}

} // namespace player
