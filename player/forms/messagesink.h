// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMessageBox>
#include <QString>

namespace forms {

// Where the form layer sends its message boxes; tests install one that records them.
class MessageSink {
  public:
    virtual ~MessageSink() = default;
    // One OK button; returns when the user has dismissed it.
    virtual void showMessage(const QString& title, const QString& text, QMessageBox::Icon icon) = 0;
};

} // namespace forms
