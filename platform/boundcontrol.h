// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

namespace examora {

// A control class that lives with its dialog object and takes over the dialog's widget of the
// same id each time the dialog's window is created (the control binding of the data exchange).
class BoundControl {
  public:
    virtual ~BoundControl() = default;
    virtual void Attach(QWidget* widget) = 0;
    virtual QWidget* widget() const = 0;
};

} // namespace examora
