// SPDX-License-Identifier: GPL-3.0-or-later
#include "groupframe.h"

#include "accessiblenames.h"

#include <QAccessibleWidget>
#include <QPainter>

namespace examora {

namespace {
// A titled frame is a group named by its title; one without a title only draws a border.
class GroupFrameAccessible : public QAccessibleWidget {
  public:
    explicit GroupFrameAccessible(GroupFrame* frame)
        : QAccessibleWidget(frame, frame->title().isEmpty() ? QAccessible::Border
                                                            : QAccessible::Grouping) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name)
            return SpokenCaption(static_cast<GroupFrame*>(widget())->title());
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* groupFrameAccessible(const QString&, QObject* object) {
    if (auto* frame = dynamic_cast<GroupFrame*>(object))
        return new GroupFrameAccessible(frame);
    return nullptr;
}
} // namespace

GroupFrame::GroupFrame(const QString& title, QWidget* parent) : QWidget(parent), m_title(title) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(groupFrameAccessible);
        return true;
    }();
    (void)factoryInstalled;
}

void GroupFrame::setTitle(const QString& title) {
    m_title = title;
    update();
}

void GroupFrame::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QFontMetrics fm(font());
    const int top = fm.height() / 2;
    const QRect frame = rect().adjusted(0, top, -2, -2);
    // Etched: a shadow line with a light line beside it.
    p.setPen(palette().color(QPalette::Mid));
    p.drawRect(frame);
    p.setPen(palette().color(QPalette::Light));
    p.drawRect(frame.translated(1, 1));
    if (m_title.isEmpty())
        return;
    const int x = fm.averageCharWidth() * 3 / 2;
    const QRect text(x, 0, fm.horizontalAdvance(m_title) + 4, fm.height());
    p.fillRect(text, palette().color(QPalette::Window));
    p.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    p.drawText(text.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
               m_title);
}

} // namespace examora
