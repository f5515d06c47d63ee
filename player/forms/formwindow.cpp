#include "formwindow.h"

#include "display.h"
#include "formapp.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QShowEvent>

namespace forms {

FormWindow::FormWindow(const QString& caption, int left, int top, int width, int height)
    : m_frameSize(width, height) {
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
    const QSize frame = frameGeometry().size() - size();
    if (!frame.isNull())
        resize(m_frameSize - frame);
}

void FormWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The window system's own show events (restoring from the task bar) are no showing.
    if (event->spontaneous())
        return;
    fitFrame();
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
