// SPDX-License-Identifier: GPL-3.0-or-later
#include "formwindow.h"

#include "display.h"
#include "formapp.h"
#include "optiongroup.h"
#include "textbox.h"
#include "textlabel.h"

#include <QAccessibleWidget>
#include <QCloseEvent>
#include <QEventLoop>
#include <QShowEvent>

namespace forms {

namespace {
// A form is a window to a screen reader, named by its title, not a bare area.
QAccessibleInterface* formAccessible(const QString&, QObject* object) {
    if (auto* form = dynamic_cast<FormWindow*>(object))
        return new QAccessibleWidget(form, QAccessible::Window);
    return nullptr;
}
} // namespace

FormWindow::FormWindow(const QString& caption, int left, int top, int width, int height)
    : m_frameSize(width, height) {
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(formAccessible);
        return true;
    }();
    (void)factoryInstalled;
    setWindowTitle(caption);
    setFont(FormFont(11));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Button));
    setPalette(pal);
    setAutoFillBackground(true);
    // move() places the outer frame; the client area gets what the frame leaves of the size.
    move(left, top);
    resize(m_frameSize);
}

FormWindow::~FormWindow() = default;

void FormWindow::created() {
    FormApp::current().dispatch(onCreate);
}

void FormWindow::showModal() {
    setWindowModality(Qt::ApplicationModal);
    show();
    FormApp& app = FormApp::current();
    if (const auto& hook = app.modalHook()) {
        hook(*this);
        return;
    }
    if (app.terminated() || isHidden())
        return;
    QEventLoop loop;
    m_modalLoop = &loop;
    loop.exec();
    m_modalLoop = nullptr;
}

void FormWindow::closeForm() {
    runClose();
    hide();
}

void FormWindow::runClose() {
    FormApp& app = FormApp::current();
    app.dispatch(onClose);
    if (app.mainForm() == this)
        app.terminate();
}

void FormWindow::fitFrame() {
    if (m_frameFitted)
        return;
    const QSize frame = frameGeometry().size() - size();
    if (frame.isNull())
        return;
    m_frameFitted = true;
    resize(m_frameSize - frame);
}

void FormWindow::nameControls() {
    const QList<TextLabel*> labels = findChildren<TextLabel*>(Qt::FindDirectChildrenOnly);
    // A label on the left of a control or just above it is its caption.
    auto captionOf = [&labels](const QRect& r) -> QString {
        for (TextLabel* l : labels) {
            const QRect g = l->geometry();
            const bool left = g.top() <= r.bottom() && r.top() <= g.bottom() &&
                              g.right() <= r.left() && r.left() - g.right() <= 16;
            const bool above = g.left() <= r.right() && r.left() <= g.right() &&
                               g.bottom() <= r.top() && r.top() - g.bottom() <= 8;
            QString caption = l->text().remove(u'&').trimmed();
            if (caption.endsWith(u':'))
                caption.chop(1);
            if ((left || above) && !caption.isEmpty())
                return caption;
        }
        return {};
    };
    for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!w->accessibleName().isEmpty())
            continue;
        // Without a caption, what the control is: the forms show no other text beside them.
        QString name = captionOf(w->geometry());
        if (name.isEmpty() && dynamic_cast<TextBox*>(w))
            name = QStringLiteral("Текст");
        else if (name.isEmpty() && dynamic_cast<OptionGroup*>(w))
            name = QStringLiteral("Варианты ответа");
        if (!name.isEmpty())
            w->setAccessibleName(name);
    }
}

void FormWindow::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    // Taking the window into its frame moves the client area; by then the frame is known.
    if (isVisible())
        fitFrame();
}

void FormWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The window system's own show events (restoring from the task bar) are no showing.
    if (event->spontaneous())
        return;
    fitFrame();
    nameControls();
    FormApp::current().dispatch(onShow);
}

void FormWindow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (m_modalLoop && !event->spontaneous())
        m_modalLoop->quit();
}

void FormWindow::closeEvent(QCloseEvent* event) {
    runClose();
    event->accept();
}

} // namespace forms
