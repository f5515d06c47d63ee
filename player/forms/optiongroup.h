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
    int itemCount() const { return static_cast<int>(buttons_.size()); }
    std::string item(int index) const { return items_.at(static_cast<std::size_t>(index)); }
    // -1 when none is chosen.
    int itemIndex() const { return itemIndex_; }
    QRadioButton* button(int index) const { return buttons_.at(static_cast<std::size_t>(index)); }

  private:
    void arrange();

    std::vector<std::string> items_;
    std::vector<QRadioButton*> buttons_;
    int itemIndex_ = -1;
};

} // namespace forms
