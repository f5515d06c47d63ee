// SPDX-License-Identifier: GPL-3.0-or-later
#include "wraplabel.h"

#include "dialogunits.h"

#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPalette>

namespace examora {

QStringList WrapLabelLines(const QString& text, int width,
                           const std::function<int(const QString&)>& measure) {
    QStringList lines;
    const qsizetype n = text.size();
    if (n == 0)
        return lines;
    // The appended blank makes the last word end like every other.
    const QString copy = text + QLatin1Char(' ');
    qsizetype start = 0;
    for (;;) {
        qsizetype end = -1;
        qsizetype scan = start;
        for (;;) {
            const qsizetype blank = copy.indexOf(QLatin1Char(' '), scan);
            if (blank < 0) {
                if (scan == start)
                    end = n;
                break;
            }
            if (measure(copy.mid(start, blank - start)) >= width) {
                // Not even the first word fits: it stands alone and the clipping cuts it.
                if (end < 0)
                    end = blank;
                break;
            }
            end = blank;
            scan = blank + 1;
        }
        lines << copy.mid(start, end - start);
        if (end >= n)
            break;
        start = end + 1;
    }
    return lines;
}

QFont StockGuiFont() {
    return DialogFont("MS Shell Dlg", 8);
}

CWrapLabel::CWrapLabel()
    // The system's button-text colour, read once; black when there is no application to ask.
    : m_colour(qGuiApp ? QGuiApplication::palette().color(QPalette::ButtonText)
                       : QColor(Qt::black)) {}

CWrapLabel::~CWrapLabel() {
    if (m_label)
        m_label->removeEventFilter(this);
}

void CWrapLabel::Attach(QWidget* widget) {
    if (m_label)
        m_label->removeEventFilter(this);
    m_label = qobject_cast<QLabel*>(widget);
    if (!m_label)
        return;
    // No background of its own: the text goes over what the dialog painted there.
    m_label->setAutoFillBackground(false);
    m_label->installEventFilter(this);
}

QWidget* CWrapLabel::widget() const {
    return m_label;
}

QColor CWrapLabel::SetLabelColour(const QColor& colour) {
    const QColor previous = m_colour;
    m_colour = colour;
    if (m_label)
        m_label->update();
    return previous;
}

bool CWrapLabel::eventFilter(QObject* watched, QEvent* event) {
    // While the label is destroyed it is no QLabel any more: its last events are not ours, and
    // m_label must not be cast to it, so the check goes through watched.
    auto* target = qobject_cast<QLabel*>(watched);
    if (target == nullptr || target != m_label || event->type() != QEvent::Paint)
        return false;
    Paint();
    return true;
}

void CWrapLabel::Paint() {
    QPainter painter(m_label);
    const QFont font = StockGuiFont();
    painter.setFont(font);
    painter.setPen(m_colour);
    const QFontMetrics metrics(font);
    const QRect area = m_label->rect();
    painter.setClipRect(area);
    const int lineHeight = metrics.height();
    int y = 0;
    // Lines below the label are laid out too; the clipping hides them.
    for (const QString& line :
         WrapLabelLines(m_label->text(), area.width(),
                        [&metrics](const QString& s) { return metrics.horizontalAdvance(s); })) {
        painter.drawText(QRect(0, y, area.width(), lineHeight),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, line);
        y += lineHeight;
    }
}

} // namespace examora
