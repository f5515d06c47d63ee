// SPDX-License-Identifier: GPL-3.0-or-later
#include "textbox.h"

#include "display.h"
#include "logic/linereader.h"

namespace forms {

TextBox::TextBox(QWidget* parent, const QRect& geometry, ScrollBars scrollBars, bool wordWrap)
    : QPlainTextEdit(parent) {
    setGeometry(geometry);
    setVerticalScrollBarPolicy(scrollBars == ScrollBars::Vertical ? Qt::ScrollBarAlwaysOn
                                                                  : Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(scrollBars == ScrollBars::Horizontal ? Qt::ScrollBarAlwaysOn
                                                                      : Qt::ScrollBarAlwaysOff);
    setLineWrapMode(wordWrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    // Tab moves to the next control, as in the other boxes of the forms.
    setTabChangesFocus(true);
}

void TextBox::loadFromFile(const std::string& fileName) {
    setLines(player::ReadLineFile(fileName));
}

void TextBox::setText(std::string_view text) {
    setLines(player::SplitLines(text));
}

void TextBox::setLines(player::LineList lines) {
    m_lines = std::move(lines);
    QString shown;
    for (int i = 0; i < m_lines.count(); ++i) {
        if (i > 0)
            shown += QLatin1Char('\n');
        shown += ToDisplay(m_lines.wholeLine(i));
    }
    setPlainText(shown);
}

} // namespace forms
