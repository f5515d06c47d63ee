// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "services.h"

#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace examora::test {

// Services for tests: answers every question from a script, records what was asked, and fails
// the test on anything it was not told to expect. Installs itself for its lifetime.
class ScriptedServices : public Services {
  public:
    enum class Kind {
        Message,
        FileError,
        OpenFile,
        SaveFile,
        StartProgram,
        OpenUrl,
        Modal,
        HelpWindow
    };

    struct Asked {
        using KindType = Kind;
        Kind kind = Kind::Message;
        QString text;    // message text, program, url, or dialog caption
        QString title;   // message title
        QString details; // message details, under "Подробнее"
        MessageIcon icon = MessageIcon::Warning;
        MessageButtons buttons = MessageButtons::Ok;
        FileDialogOptions options;
        QStringList arguments;
        FileError error;
    };

    ScriptedServices();
    ~ScriptedServices() override;

    void expectMessage(const QString& text, const QString& title, MessageIcon icon,
                       MessageButtons buttons, MessageResult answer);
    // "ВНИМАНИЕ! ", warning icon, one OK.
    void expectWarning(const QString& text);
    void expectQuestion(const QString& text, const QString& title, bool answerYes,
                        MessageButtons buttons = MessageButtons::YesNo);
    // The file-error box for this native path.
    void expectFileError(const std::string& path);
    void expectOpenFile(const QString& path); // empty path: the user cancels
    // empty path: the user cancels; filterIndex: the type chosen in the dialog's list
    void expectSaveFile(const QString& path, int filterIndex = 0);
    void expectStartProgram(bool succeeds = true);
    void expectOpenUrl(bool succeeds = true);
    // The program's own help window; what it was shown on is recorded as the text.
    void expectHelpWindow();
    // A modal dialog with this caption; act works on it while it is up and ends it.
    void expectModal(const QString& caption, std::function<void(Dialog&)> act = {});

    // Everything asked so far, in order.
    const std::vector<Asked>& asked() const { return m_asked; }
    const Asked& last() const { return m_asked.back(); }
    bool allAnswered() const { return m_script.empty(); }
    int beeps() const { return m_beeps; }

    MessageResult messageBox(QWidget* owner, const QString& text, const QString& title,
                             MessageIcon icon, MessageButtons buttons,
                             const QString& details) override;
    void fileError(QWidget* owner, const FileError& error) override;
    FileChoice openFileDialog(QWidget* owner, const FileDialogOptions& options) override;
    FileChoice saveFileDialog(QWidget* owner, const FileDialogOptions& options) override;
    bool startProgram(const QString& program, const QStringList& arguments) override;
    bool openUrl(const QUrl& url) override;
    void beep() override { ++m_beeps; }
    void showHelpWindow(QWidget* owner, const QUrl& page) override;
    int runModal(Dialog& dialog) override;

  private:
    struct Expected {
        using KindType = Kind;
        Kind kind = Kind::Message;
        QString text;
        QString title;
        MessageIcon icon = MessageIcon::Warning;
        MessageButtons buttons = MessageButtons::Ok;
        MessageResult answer = MessageResult::Ok;
        std::string path;
        bool succeeds = true;
        int filterIndex = 0;
        std::function<void(Dialog&)> act;
    };

    std::optional<Expected> next(Kind kind, const QString& what);

    std::deque<Expected> m_script;
    std::vector<Asked> m_asked;
    int m_beeps = 0;
    Services* m_previous = nullptr; // in force again when this script ends
};

} // namespace examora::test
