// SPDX-License-Identifier: GPL-3.0-or-later
#include "linklabel.h"

#include "desktop.h"
#include "linkrules.h"
#include "services.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTimerEvent>

namespace examora {

CLinkLabel::CLinkLabel() = default;

CLinkLabel::~CLinkLabel() {
    m_hoverTimer.stop();
    if (m_label) {
        m_label->removeEventFilter(this);
        m_label->setToolTip(QString());
        m_label->unsetCursor();
    }
}

void CLinkLabel::Attach(QWidget* widget) {
    if (m_label) {
        m_label->removeEventFilter(this);
        disconnect(m_label, nullptr, this, nullptr);
    }
    // Hovering belongs to a window; a new window starts without it.
    m_hoverTimer.stop();
    m_bOverControl = false;
    m_label = qobject_cast<QLabel*>(widget);
    if (!m_label)
        return;

    // Pointer moves without a pressed button reach the label.
    m_label->setMouseTracking(true);
    // A link is one line; wrapping at its slashes would break the measured size.
    m_label->setWordWrap(false);

    m_strURL = LinkTarget(m_label->text());
    m_StdFont = m_label->font();
    m_UnderlineFont = m_StdFont;
    m_UnderlineFont.setUnderline(true);
    ShrinkToText();
    AcquireHandCursor();
    if (m_hLinkCursor)
        m_label->setCursor(*m_hLinkCursor);
    m_strTipText = MakeTipText(m_strURL);
    m_label->setToolTip(m_strTipText);

    m_label->installEventFilter(this);
    connect(m_label, &QObject::destroyed, this, [this] { m_hoverTimer.stop(); });
    ApplyLook();
}

QWidget* CLinkLabel::widget() const {
    return m_label;
}

QColor CLinkLabel::TextColour() const {
    if (m_bOverControl)
        return m_crHoverColour;
    return m_bVisited ? m_crVisitedColour : m_crLinkColour;
}

void CLinkLabel::ApplyLook() {
    if (!m_label)
        return;
    QPalette p = m_label->palette();
    if (p.color(QPalette::WindowText) != TextColour()) {
        p.setColor(QPalette::WindowText, TextColour());
        m_label->setPalette(p);
    }
    m_label->update();
}

void CLinkLabel::ShrinkToText() {
    if (!m_label)
        return;
    const QRect w = m_label->geometry();
    const QRect c = m_label->contentsRect();
    const QFontMetrics fm(m_UnderlineFont);
    const int cx = fm.horizontalAdvance(m_label->text()) + (w.width() - c.width());
    const int cy = fm.height() + (w.height() - c.height());

    // Edges as exclusive coordinates; a negative difference grows the label.
    int left = w.x(), top = w.y(), right = w.x() + w.width(), bottom = w.y() + w.height();
    const Qt::Alignment a = m_label->alignment();
    if (a & Qt::AlignVCenter) {
        const int d = (bottom - top - cy) / 2;
        top += d;
        bottom -= d;
    } else {
        bottom = top + cy;
    }
    if (a & Qt::AlignHCenter) {
        const int d = (right - left - cx) / 2;
        left += d;
        right -= d;
    } else if (a & Qt::AlignRight) {
        left = right - cx;
    } else {
        right = left + cx;
    }
    m_label->setGeometry(left, top, right - left, bottom - top);
}

void CLinkLabel::AcquireHandCursor() {
    if (m_hLinkCursor)
        return;
    m_hLinkCursor = QCursor(Qt::PointingHandCursor);
}

void CLinkLabel::MarkVisited(bool visited) {
    m_bVisited = visited;
    ApplyLook();
}

void CLinkLabel::ReportLaunchFailure(int code) {
    services().messageBox(m_label ? m_label->window() : nullptr, LaunchFailureMessage(code),
                          QCoreApplication::applicationName(), MessageIcon::Warning,
                          MessageButtons::Ok, QString());
}

bool CLinkLabel::eventFilter(QObject* watched, QEvent* event) {
    // While the widget is destroyed it is no QLabel any more: its last events are not ours, and
    // m_label must not be cast to it, so the check goes through watched.
    auto* target = qobject_cast<QLabel*>(watched);
    if (target == nullptr || target != m_label)
        return false;
    switch (event->type()) {
    case QEvent::MouseMove:
        OnMouseMove();
        return false;
    case QEvent::MouseButtonPress:
        if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
            return false;
        // The click may run a message box; the label takes nothing further from this press.
        OnClicked();
        return true;
    case QEvent::MouseButtonDblClick:
        // The second press of a double click opens nothing again.
        return static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
    case QEvent::Paint:
        PaintBackground();
        return false;
    default:
        return false;
    }
}

void CLinkLabel::PaintBackground() {
    QPainter painter(m_label);
    painter.fillRect(m_label->rect(), m_label->palette().color(QPalette::Button));
}

void CLinkLabel::OnMouseMove() {
    if (m_bOverControl)
        return;
    m_bOverControl = true;
    if (m_nUnderline == -1)
        m_label->setFont(m_UnderlineFont);
    ApplyLook();
    m_hoverTimer.start(kHoverPeriodMs, this);
}

void CLinkLabel::timerEvent(QTimerEvent*) {
    OnHoverTick();
}

void CLinkLabel::OnHoverTick() {
    if (!m_label) {
        m_hoverTimer.stop();
        return;
    }
    if (m_label->rect().contains(m_label->mapFromGlobal(QCursor::pos())))
        return;
    m_bOverControl = false;
    m_hoverTimer.stop();
    if (m_nUnderline != 1)
        m_label->setFont(m_StdFont);
    ApplyLook();
}

void CLinkLabel::OnClicked() {
    // The timer and the underline stay until a tick finds the pointer gone.
    m_bOverControl = false;
    const int code = LaunchLink(m_strURL);
    if (LaunchSucceeded(code)) {
        MarkVisited(true);
        return;
    }
    // A failed attempt also clears an earlier success.
    MarkVisited(false);
    services().beep();
    ReportLaunchFailure(code);
}

} // namespace examora
