// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "messagesink.h"

namespace forms {

// Real, modal message boxes over the active window.
class QtMessageSink : public MessageSink {
  public:
    void showMessage(const QString& title, const QString& text, QMessageBox::Icon icon) override;
};

} // namespace forms
