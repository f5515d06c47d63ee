// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "fileerror.h"

#include <QString>
#include <QStringList>
#include <QUrl>
#include <string>

class QWidget;

namespace examora {

class Dialog;

enum class MessageIcon { Warning, Question, Stop };
// YesNoNoDefault: a question whose hasty "Да" would lose something; Enter answers "Нет".
enum class MessageButtons { Ok, YesNo, YesNoNoDefault };
enum class MessageResult { Ok, Yes, No };

// A file dialog as the callers describe it. The filter is description and pattern pairs
// separated by bars: " Text Files (*.txt) |*.txt||". The dialogs never show a read-only check
// box and never move the process's current folder.
struct FileDialogOptions {
    QString filter;
    QString defaultExtension;      // added when the typed name has none
    bool confirmOverwrite = false; // save only
};

struct FileChoice {
    bool accepted = false;
    QString path;        // full path
    QString fileName;    // with extension, without folders
    int filterIndex = 0; // which type of the filter was chosen, 0 for the first
};

// Everything a dialog asks of the desktop goes through here, so tests can answer from a script.
class Services {
  public:
    virtual ~Services() = default;

    // details, when not empty, is shown under "Подробнее" (e.g. a driver's own error text).
    virtual MessageResult messageBox(QWidget* owner, const QString& text, const QString& title,
                                     MessageIcon icon, MessageButtons buttons,
                                     const QString& details) = 0;
    // The file-error box: stop icon, naming the file and the cause.
    virtual void fileError(QWidget* owner, const FileError& error) = 0;
    virtual FileChoice openFileDialog(QWidget* owner, const FileDialogOptions& options) = 0;
    virtual FileChoice saveFileDialog(QWidget* owner, const FileDialogOptions& options) = 0;
    // Starts a program from an argument list, never through a shell, without waiting.
    virtual bool startProgram(const QString& program, const QStringList& arguments) = 0;
    // Opens a link or a document with the desktop's handler.
    virtual bool openUrl(const QUrl& url) = 0;
    virtual void beep() = 0;
    // The program's own help window on a page, for when the desktop has nothing to open it with.
    virtual void showHelpWindow(QWidget* owner, const QUrl& page) = 0;
    // Runs a dialog whose window already exists until it ends; returns its result.
    virtual int runModal(Dialog& dialog) = 0;
};

// A chosen path as the file-system calls of the core take it, and back.
std::string NativePath(const QString& path);
QString PathFromNative(const std::string& path);

// The services in force: the program installs the Qt implementation (QtServices) at start, a
// test its own. The seam knows none of them: the dialogs ask it, and the Qt one runs dialogs.
Services& services();
// Installs the services in force (not owned); returns those it replaces, to be put back.
Services* setServices(Services* replacement);

// The refusal box of the program: "ВНИМАНИЕ! ", warning icon, one OK.
void ShowWarning(QWidget* owner, const QString& text);
// The same, with the cause in the system's own words under "Подробнее".
void ShowWarning(QWidget* owner, const QString& text, const QString& details);
// A question box with Yes and No; true for Yes. noByDefault: Enter answers No.
bool AskYesNo(QWidget* owner, const QString& text, const QString& title, bool noByDefault = false);

} // namespace examora
