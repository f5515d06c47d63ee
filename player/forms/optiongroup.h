// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QGroupBox>

#include <string>
#include <string_view>
#include <vector>

class QRadioButton;

namespace forms {

// A group box of option buttons, one per item, spread evenly down the box; at most one chosen.
class OptionGroup : public QGroupBox {
  public:
    OptionGroup(QWidget* parent, const QRect& geometry);

    // Adding keeps the chosen index; a new button starts unchosen.
    void addItem(std::string_view text);
    // Clearing also resets the chosen index to -1.
    void clearItems();
    int itemCount() const { return static_cast<int>(m_buttons.size()); }
    std::string item(int index) const { return m_items.at(static_cast<std::size_t>(index)); }
    // -1 when none is chosen.
    int itemIndex() const { return m_itemIndex; }
    QRadioButton* button(int index) const { return m_buttons.at(static_cast<std::size_t>(index)); }

  private:
    void arrange();

    std::vector<std::string> m_items;
    std::vector<QRadioButton*> m_buttons;
    int m_itemIndex = -1;
};

} // namespace forms
