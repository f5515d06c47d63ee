// SPDX-License-Identifier: GPL-3.0-or-later
#include "flatbuttonstyle.h"

#include <QApplication>
#include <QPainter>
#include <QStyleOptionButton>

namespace examora {

void FlatButtonStyle::drawControl(ControlElement element, const QStyleOption* option,
                                  QPainter* painter, const QWidget* widget) const {
    const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
    if (element != CE_PushButtonBevel || !button) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    const bool down = button->state & (State_Sunken | State_On);
    const QPalette& pal = button->palette;
    painter->save();
    painter->fillRect(button->rect, pal.color(down ? QPalette::Mid : QPalette::Button));
    painter->setPen(pal.color(QPalette::Shadow));
    const QRect frame = button->rect.adjusted(0, 0, -1, -1);
    painter->drawRect(frame);
    if ((button->state & State_HasFocus) || (button->features & QStyleOptionButton::DefaultButton))
        painter->drawRect(frame.adjusted(1, 1, -1, -1));
    painter->restore();
}

FlatButtonStyle* FlatButtonStyle::instance() {
    static FlatButtonStyle* style = [] {
        auto* s = new FlatButtonStyle;
        s->setParent(qApp);
        return s;
    }();
    return style;
}

} // namespace examora
