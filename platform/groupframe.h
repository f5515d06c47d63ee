// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

namespace examora {

// A group box as dialogs draw it: an etched frame whose top line runs through the middle of the
// caption. It only draws; the controls it surrounds are its siblings, not its children.
class GroupFrame : public QWidget {
  public:
    explicit GroupFrame(const QString& title, QWidget* parent = nullptr);

    QString title() const { return m_title; }
    void setTitle(const QString& title);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QString m_title;
};

} // namespace examora
