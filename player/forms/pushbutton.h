// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPushButton>

#include <functional>

namespace forms {

// A push button whose click runs through the default error report.
class PushButton : public QPushButton {
  public:
    PushButton(QWidget* parent, const QRect& geometry, const QString& caption);

    std::function<void()> onClick;
};

} // namespace forms
