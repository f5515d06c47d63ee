// SPDX-License-Identifier: GPL-3.0-or-later
#include "textlabel.h"

#include "display.h"

namespace forms {

TextLabel::TextLabel(QWidget* parent, const QRect& geometry, const QFont& font,
                     const QColor& colour)
    : QLabel(parent) {
    setGeometry(geometry);
    setFont(font);
    setTextFormat(Qt::PlainText);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, colour);
    setPalette(pal);
}

void TextLabel::setCaption(std::string_view caption) {
    setText(ToDisplay(caption));
    adjustSize();
}

} // namespace forms
