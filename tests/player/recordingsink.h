// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "forms/messagesink.h"

#include <vector>

// Keeps the message boxes the program asked for instead of showing them.
class RecordingSink : public forms::MessageSink {
  public:
    struct Shown {
        QString title;
        QString text;
        QMessageBox::Icon icon;
    };

    void showMessage(const QString& title, const QString& text, QMessageBox::Icon icon) override {
        shown.push_back({title, text, icon});
    }

    // The texts shown, in order.
    QStringList texts() const {
        QStringList out;
        for (const Shown& s : shown)
            out << s.text;
        return out;
    }

    std::vector<Shown> shown;
};
