// SPDX-License-Identifier: GPL-3.0-or-later
#include "formapp.h"

#include "display.h"
#include "formwindow.h"
#include "logic/formerror.h"
#include "logic/reporttext.h"
#include "qtmessagesink.h"

#include <QApplication>

#include <cassert>

namespace forms {

namespace {
FormApp* currentApp = nullptr;
}

FormApp::FormApp(MessageSink* sink)
    : m_ownSink(sink ? nullptr : std::make_unique<QtMessageSink>()),
      m_sink(sink ? sink : m_ownSink.get()),
      m_title(QString::fromStdString(
          player::ProgramTitle(QCoreApplication::applicationFilePath().toStdString()))) {
    assert(!currentApp);
    currentApp = this;
    // Only the main window ends the program, even when it is hidden and another is closed.
    QApplication::setQuitOnLastWindowClosed(false);
}

FormApp::~FormApp() {
    m_forms.clear();
    for (const auto& clear : m_clearRefs)
        clear();
    currentApp = nullptr;
}

FormApp& FormApp::current() {
    assert(currentApp);
    return *currentApp;
}

void FormApp::adopt(std::unique_ptr<FormWindow> form, std::function<void()> clearRef) {
    FormWindow* created = form.get();
    m_forms.push_back(std::move(form));
    m_clearRefs.push_back(std::move(clearRef));
    if (!m_mainForm)
        m_mainForm = created;
    created->created();
}

void FormApp::showMainForm() {
    if (m_mainForm && !m_terminated)
        m_mainForm->show();
}

int FormApp::run() {
    showMainForm();
    if (m_terminated)
        return 0;
    m_looping = true;
    const int result = QApplication::exec();
    m_looping = false;
    return result;
}

void FormApp::terminate() {
    if (m_terminated)
        return;
    m_terminated = true;
    for (const auto& form : m_forms)
        form->hide();
    // Leaves every loop, the modal one included. Without a running loop (tests) there is
    // nothing to leave, and telling Qt to quit would make later loops return at once.
    if (m_looping)
        QCoreApplication::exit(0);
}

void FormApp::dispatch(const std::function<void()>& handler) {
    if (!handler)
        return;
    try {
        handler();
    } catch (const player::FormError& e) {
        reportError(e.what());
    } catch (const std::exception& e) {
        // Nothing may leave a handler into Qt's event loop.
        reportError(e.what());
    }
}

void FormApp::reportError(const std::string& text) {
    m_sink->showMessage(m_title, ToDisplay(player::ReportText(text)), QMessageBox::Critical);
}

} // namespace forms
