// SPDX-License-Identifier: GPL-3.0-or-later
#include "scriptedservices.h"

#include "commandids.h"
#include "dialog.h"

#include <QDialog>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace examora::test {
namespace {

template <class E>
E make(typename E::KindType kind, const QString& text, const QString& title = {}) {
    E e;
    e.kind = kind;
    e.text = text;
    e.title = title;
    return e;
}

const char* kindName(ScriptedServices::Kind k) {
    switch (k) {
    case ScriptedServices::Kind::Message:
        return "message box";
    case ScriptedServices::Kind::FileError:
        return "file-error box";
    case ScriptedServices::Kind::OpenFile:
        return "open-file dialog";
    case ScriptedServices::Kind::SaveFile:
        return "save-as dialog";
    case ScriptedServices::Kind::StartProgram:
        return "program start";
    case ScriptedServices::Kind::OpenUrl:
        return "link open";
    case ScriptedServices::Kind::HelpWindow:
        return "help window";
    case ScriptedServices::Kind::Modal:
        return "modal dialog";
    }
    return "?";
}

} // namespace

ScriptedServices::ScriptedServices() : m_previous(setServices(this)) {}

ScriptedServices::~ScriptedServices() {
    setServices(m_previous);
    for (const Expected& e : m_script)
        ADD_FAILURE() << "expected " << kindName(e.kind) << " \"" << e.text.toStdString()
                      << "\" was never asked";
}

void ScriptedServices::expectMessage(const QString& text, const QString& title, MessageIcon icon,
                                     MessageButtons buttons, MessageResult answer) {
    Expected e = make<Expected>(Kind::Message, text, title);
    e.icon = icon;
    e.buttons = buttons;
    e.answer = answer;
    m_script.push_back(std::move(e));
}

void ScriptedServices::expectWarning(const QString& text) {
    expectMessage(text, QStringLiteral("ВНИМАНИЕ! "), MessageIcon::Warning, MessageButtons::Ok,
                  MessageResult::Ok);
}

void ScriptedServices::expectQuestion(const QString& text, const QString& title, bool answerYes,
                                      MessageButtons buttons) {
    expectMessage(text, title, MessageIcon::Question, buttons,
                  answerYes ? MessageResult::Yes : MessageResult::No);
}

void ScriptedServices::expectFileError(const std::string& path) {
    Expected e = make<Expected>(Kind::FileError, QString::fromStdString(path));
    e.path = path;
    m_script.push_back(std::move(e));
}

void ScriptedServices::expectOpenFile(const QString& path) {
    m_script.push_back(make<Expected>(Kind::OpenFile, path));
}

void ScriptedServices::expectSaveFile(const QString& path, int filterIndex) {
    Expected e = make<Expected>(Kind::SaveFile, path);
    e.filterIndex = filterIndex;
    m_script.push_back(std::move(e));
}

void ScriptedServices::expectStartProgram(bool succeeds) {
    Expected e = make<Expected>(Kind::StartProgram, {});
    e.succeeds = succeeds;
    m_script.push_back(std::move(e));
}

void ScriptedServices::expectOpenUrl(bool succeeds) {
    Expected e = make<Expected>(Kind::OpenUrl, {});
    e.succeeds = succeeds;
    m_script.push_back(std::move(e));
}

void ScriptedServices::expectHelpWindow() {
    m_script.push_back(make<Expected>(Kind::HelpWindow, {}));
}

void ScriptedServices::expectModal(const QString& caption, std::function<void(Dialog&)> act) {
    Expected e = make<Expected>(Kind::Modal, caption);
    e.act = std::move(act);
    m_script.push_back(std::move(e));
}

std::optional<ScriptedServices::Expected> ScriptedServices::next(Kind kind, const QString& what) {
    if (m_script.empty()) {
        ADD_FAILURE() << "unexpected " << kindName(kind) << ": \"" << what.toStdString() << "\"";
        return std::nullopt;
    }
    Expected e = std::move(m_script.front());
    m_script.pop_front();
    if (e.kind != kind) {
        ADD_FAILURE() << "expected " << kindName(e.kind) << " \"" << e.text.toStdString()
                      << "\", got " << kindName(kind) << ": \"" << what.toStdString() << "\"";
        return std::nullopt;
    }
    return e;
}

MessageResult ScriptedServices::messageBox(QWidget*, const QString& text, const QString& title,
                                           MessageIcon icon, MessageButtons buttons,
                                           const QString& details) {
    Asked a = make<Asked>(Kind::Message, text, title);
    a.icon = icon;
    a.buttons = buttons;
    a.details = details;
    m_asked.push_back(a);
    auto e = next(Kind::Message, text);
    if (!e)
        return buttons == MessageButtons::Ok ? MessageResult::Ok : MessageResult::No;
    EXPECT_EQ(e->text.toStdString(), text.toStdString());
    EXPECT_EQ(e->title.toStdString(), title.toStdString());
    EXPECT_EQ(int(e->icon), int(icon)) << "icon of \"" << text.toStdString() << "\"";
    EXPECT_EQ(int(e->buttons), int(buttons)) << "buttons of \"" << text.toStdString() << "\"";
    return e->answer;
}

void ScriptedServices::fileError(QWidget*, const FileError& error) {
    Asked a = make<Asked>(Kind::FileError, QString::fromStdString(error.path));
    a.icon = MessageIcon::Stop;
    a.error = error;
    m_asked.push_back(a);
    if (auto e = next(Kind::FileError, a.text)) {
        EXPECT_EQ(e->path, error.path);
    }
}

FileChoice ScriptedServices::openFileDialog(QWidget*, const FileDialogOptions& options) {
    Asked a = make<Asked>(Kind::OpenFile, options.filter);
    a.options = options;
    m_asked.push_back(a);
    auto e = next(Kind::OpenFile, options.filter);
    if (!e || e->text.isEmpty())
        return {};
    return {true, e->text, QFileInfo(e->text).fileName()};
}

FileChoice ScriptedServices::saveFileDialog(QWidget*, const FileDialogOptions& options) {
    Asked a = make<Asked>(Kind::SaveFile, options.filter);
    a.options = options;
    m_asked.push_back(a);
    auto e = next(Kind::SaveFile, options.filter);
    if (!e || e->text.isEmpty())
        return {};
    return {true, e->text, QFileInfo(e->text).fileName(), e->filterIndex};
}

bool ScriptedServices::startProgram(const QString& program, const QStringList& arguments) {
    Asked a = make<Asked>(Kind::StartProgram, program);
    a.arguments = arguments;
    m_asked.push_back(a);
    auto e = next(Kind::StartProgram, program);
    return e && e->succeeds;
}

bool ScriptedServices::openUrl(const QUrl& url) {
    m_asked.push_back(make<Asked>(Kind::OpenUrl, url.toString()));
    auto e = next(Kind::OpenUrl, url.toString());
    return e && e->succeeds;
}

void ScriptedServices::showHelpWindow(QWidget*, const QUrl& page) {
    m_asked.push_back(make<Asked>(Kind::HelpWindow, page.toString()));
    next(Kind::HelpWindow, page.toString());
}

int ScriptedServices::runModal(Dialog& dialog) {
    const QString caption = dialog.window() ? dialog.window()->windowTitle() : QString();
    m_asked.push_back(make<Asked>(Kind::Modal, caption));
    auto e = next(Kind::Modal, caption);
    if (e) {
        EXPECT_EQ(e->text.toStdString(), caption.toStdString());
        if (dialog.window())
            dialog.window()->show();
        if (e->act)
            e->act(dialog);
    }
    if (!dialog.isEnded()) {
        if (e && e->act)
            ADD_FAILURE() << "modal dialog \"" << caption.toStdString() << "\" was left open";
        dialog.EndDialog(IDCANCEL);
    }
    return dialog.result();
}

} // namespace examora::test
