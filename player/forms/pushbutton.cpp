// SPDX-License-Identifier: GPL-3.0-or-later
#include "pushbutton.h"

#include "formapp.h"

namespace forms {

PushButton::PushButton(QWidget* parent, const QRect& geometry, const QString& caption)
    : QPushButton(caption, parent) {
    setGeometry(geometry);
    setAutoDefault(false);
    connect(this, &QPushButton::clicked, this, [this] { FormApp::current().dispatch(onClick); });
}

} // namespace forms
