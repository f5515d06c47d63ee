// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "logic/linelist.h"

#include <QPlainTextEdit>

#include <string>
#include <string_view>

namespace forms {

// A multi-line text box. It keeps the lines it was given (Windows-1251) and shows them;
// what the user types changes only the display.
class TextBox : public QPlainTextEdit {
  public:
    enum class ScrollBars { None, Vertical, Horizontal };

    TextBox(QWidget* parent, const QRect& geometry, ScrollBars scrollBars, bool wordWrap);

    // Loads a whole file, replacing the text; on a failure the text stays as it was.
    void loadFromFile(const std::string& fileName);
    void setText(std::string_view text);
    int lineCount() const { return m_lines.count(); }
    std::string line(int index) const { return m_lines.line(index); }
    const player::LineList& lines() const { return m_lines; }

  private:
    void setLines(player::LineList lines);

    player::LineList m_lines;
};

} // namespace forms
