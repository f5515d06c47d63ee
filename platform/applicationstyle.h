// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProxyStyle>

namespace examora {

// The program's one look on every desktop: Qt's Fusion, close to the flat dialogs the layouts
// were drawn for. The pictures of the menu bar's and tool bars' overflow buttons, which a
// window rarely shows, are read when first drawn: reading them as the menu bar is made loaded
// every image plug-in at the start.
class ApplicationStyle : public QProxyStyle {
  public:
    ApplicationStyle();

    QIcon standardIcon(StandardPixmap which, const QStyleOption* option,
                       const QWidget* widget) const override;
};

} // namespace examora
