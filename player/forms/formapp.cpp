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
    : ownSink_(sink ? nullptr : std::make_unique<QtMessageSink>()),
      sink_(sink ? sink : ownSink_.get()),
      title_(QString::fromStdString(
          player::programTitle(QCoreApplication::applicationFilePath().toStdString()))) {
    assert(!currentApp);
    currentApp = this;
    // Only the main window ends the program, even when it is hidden and another is closed.
    QApplication::setQuitOnLastWindowClosed(false);
}

FormApp::~FormApp() {
    forms_.clear();
    for (const auto& clear : clearRefs_)
        clear();
    currentApp = nullptr;
}

FormApp& FormApp::current() {
    assert(currentApp);
    return *currentApp;
}

void FormApp::adopt(std::unique_ptr<FormWindow> form, std::function<void()> clearRef) {
    FormWindow* created = form.get();
    forms_.push_back(std::move(form));
    clearRefs_.push_back(std::move(clearRef));
    if (!mainForm_)
        mainForm_ = created;
    created->created();
}

void FormApp::showMainForm() {
    if (mainForm_ && !terminated_)
        mainForm_->show();
}

int FormApp::run() {
    showMainForm();
    if (terminated_)
        return 0;
    looping_ = true;
    const int result = QApplication::exec();
    looping_ = false;
    return result;
}

void FormApp::terminate() {
    if (terminated_)
        return;
    terminated_ = true;
    for (const auto& form : forms_)
        form->hide();
    // Leaves every loop, the modal one included. Without a running loop (tests) there is
    // nothing to leave, and telling Qt to quit would make later loops return at once.
    if (looping_)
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
    sink_->showMessage(title_, toDisplay(player::reportText(text)), QMessageBox::Critical);
}

} // namespace forms
