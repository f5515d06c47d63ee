// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLabel>

#include <string_view>

namespace forms {

// A label that sizes itself to its caption, its top left corner fixed.
class TextLabel : public QLabel {
  public:
    TextLabel(QWidget* parent, const QRect& geometry, const QFont& font, const QColor& colour);

    void setCaption(std::string_view caption);
};

} // namespace forms
