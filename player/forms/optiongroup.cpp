// SPDX-License-Identifier: GPL-3.0-or-later
#include "optiongroup.h"

#include "display.h"

#include <QRadioButton>

#include <algorithm>

namespace forms {

OptionGroup::OptionGroup(QWidget* parent, const QRect& geometry) : QGroupBox(parent) {
    setGeometry(geometry);
}

void OptionGroup::addItem(std::string_view text) {
    const int index = itemCount();
    m_items.emplace_back(text);
    auto* button = new QRadioButton(ToDisplay(text), this);
    // An option without text is still one a screen reader can name.
    if (text.find_first_not_of(" \t") == std::string_view::npos)
        button->setAccessibleName(QStringLiteral("Вариант %1").arg(index + 1));
    connect(button, &QRadioButton::toggled, this, [this, index](bool on) {
        if (on)
            m_itemIndex = index;
    });
    m_buttons.push_back(button);
    arrange();
    button->show();
}

void OptionGroup::clearItems() {
    for (QRadioButton* button : m_buttons)
        delete button;
    m_buttons.clear();
    m_items.clear();
    m_itemIndex = -1;
}

void OptionGroup::arrange() {
    // Equal rows below the frame's top line, each button centred in its row.
    const int margin = fontMetrics().height() / 2 + 4;
    const int rowsHeight = height() - margin - 4;
    const int count = itemCount();
    const int buttonHeight = fontMetrics().height() + 6;
    for (int i = 0; i < count; ++i) {
        QRadioButton* button = m_buttons[static_cast<std::size_t>(i)];
        const int rowTop = margin + rowsHeight * i / count;
        const int rowHeight = rowsHeight * (i + 1) / count - rowsHeight * i / count;
        // As wide as its text, so that all of the button answers a click; a long text is cut.
        const int buttonWidth = std::min(button->sizeHint().width(), width() - 16);
        button->setGeometry(8, rowTop + (rowHeight - buttonHeight) / 2, buttonWidth, buttonHeight);
    }
}

} // namespace forms
