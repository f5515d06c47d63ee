// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProxyStyle>

namespace examora {

// The flat push button of the dialogs: a plain one-pixel frame instead of a raised bevel,
// darker while pushed, a second frame line when it has the focus or is the default button.
class FlatButtonStyle : public QProxyStyle {
  public:
    using QProxyStyle::QProxyStyle;

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;

    // One shared instance that lives as long as the application.
    static FlatButtonStyle* instance();
};

} // namespace examora
