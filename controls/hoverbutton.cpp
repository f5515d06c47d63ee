// SPDX-License-Identifier: GPL-3.0-or-later
#include "hoverbutton.h"

#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QPushButton>

namespace examora {

CHoverButton::CHoverButton() = default;

CHoverButton::~CHoverButton() {
    if (m_button) {
        m_button->removeEventFilter(this);
        m_button->setToolTip(QString());
    }
}

void CHoverButton::Attach(QWidget* widget) {
    if (m_button)
        m_button->removeEventFilter(this);
    m_button = qobject_cast<QPushButton*>(widget);
    if (!m_button)
        return;
    // Moves without a pressed button arm the hover flag.
    m_button->setMouseTracking(true);
    // The button never erases its background; the style paints the flat face over the dialog.
    m_button->setAutoFillBackground(false);
    m_button->installEventFilter(this);
}

QWidget* CHoverButton::widget() const {
    return m_button;
}

void CHoverButton::SetTooltipText(const QString& text) {
    // Without a bound button there is no tooltip, and nothing to report.
    if (m_button)
        m_button->setToolTip(text);
}

bool CHoverButton::eventFilter(QObject* watched, QEvent* event) {
    // While the widget is destroyed it is no QPushButton any more: its last events are not ours,
    // and m_button must not be cast to it, so the check goes through watched.
    auto* target = qobject_cast<QPushButton*>(watched);
    if (target == nullptr || target != m_button)
        return false;
    switch (event->type()) {
    case QEvent::MouseMove:
        return OnMouseMove(static_cast<QMouseEvent*>(event));
    case QEvent::Leave:
        OnMouseLeave();
        return false;
    case QEvent::MouseButtonPress:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            OnLButtonDown();
        return false;
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            OnLButtonUp();
        return false;
    case QEvent::MouseButtonDblClick:
        if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
            return false;
        OnLButtonDblClk(static_cast<QMouseEvent*>(event));
        return true;
    case QEvent::FocusOut:
        OnKillFocus();
        return false;
    default:
        return false;
    }
}

bool CHoverButton::OnMouseMove(QMouseEvent* event) {
    if (m_bLButtonDown && (event->buttons() & Qt::LeftButton)) {
        // Topmost widget, not the button's rectangle: a widget lying over the button is away.
        const bool over = QApplication::widgetAt(event->globalPosition().toPoint()) == m_button;
        if (m_button->isDown() != over) {
            m_button->setDown(over);
            m_button->update();
        }
        // The button's own move handling would push it again by its rectangle.
        return true;
    }
    if (!m_bHover) {
        m_bHover = true;
        m_button->update();
    }
    return false;
}

void CHoverButton::OnMouseLeave() {
    m_bHover = false;
    m_button->update();
}

void CHoverButton::OnLButtonDown() {
    m_bHover = false;
    m_bLButtonDown = true;
}

void CHoverButton::OnLButtonUp() {
    m_bLButtonDown = false;
}

void CHoverButton::OnLButtonDblClk(QMouseEvent* event) {
    // A second press, so a quick double click gives two clicks.
    QMouseEvent press(QEvent::MouseButtonPress, event->position(), event->scenePosition(),
                      event->globalPosition(), Qt::LeftButton, event->buttons(), event->modifiers(),
                      event->pointingDevice());
    QApplication::sendEvent(m_button, &press);
}

void CHoverButton::OnKillFocus() {
    if (!m_bLButtonDown)
        return;
    m_bLButtonDown = false;
    // The button keeps tracking the press after losing the focus and would push itself again
    // when the pointer comes back; a release while not pushed ends that without a click.
    m_button->setDown(false);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(-1, -1), QPointF(-1, -1),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(m_button, &release);
}

} // namespace examora
