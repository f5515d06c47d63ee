// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

namespace examora {

// Everything the program asks of the desktop about what opens a link, a page or a file, and the
// starting of it.

// Result codes of opening a link: above 32 is success, 32 or less says what went wrong, in the
// numbering of LaunchFailureText.
namespace launch {
enum : int { FileNotFound = 2, AccessDenied = 5, NoAssociation = 31, Opened = 33 };
} // namespace launch

inline bool LaunchSucceeded(int code) {
    return code > 32;
}

// Links lead only to web pages and mail: http, https and mailto.
bool IsOpenableLink(const QString& target);

// Whether the desktop has a program to open this link or file with. Qt reports an open as done
// as soon as the desktop's opener starts, even when that opener then finds nothing to run; asking
// first keeps a link from looking visited when nothing opened. Where this cannot be told, true.
bool DesktopCanOpen(const QUrl& url);

// Opens a link, a page or a file with the desktop's handler, when the desktop has one.
bool OpenWithDesktop(const QUrl& url);

// Starts a program from an argument list, never through a shell, without waiting.
bool StartDetached(const QString& program, const QStringList& arguments);

// The Exec value of the desktop entry with this id (for example "browser.desktop") in the
// applications folders; empty when there is none, it is hidden, or it has no Exec line.
QString DesktopEntryExec(const QString& desktopId);

// The Exec value of the desktop's default handler of a MIME type: the first listed entry that
// exists, looked up in the mimeapps.list files (desktop-specific ones first), then in
// defaults.list and mimeinfo.cache. Empty when the desktop names none.
QString DefaultHandlerExec(const QString& mimeType);

// The command template of the desktop's HTML handler cut at its placeholder: at the opening
// quote of a quoted field code, else at the first bare one; without one the template is whole.
// Whatever followed the placeholder is dropped. Field codes are %u, %U, %f and %F; "%%" is a
// plain percent sign.
QString CutCommandTemplate(const QString& commandTemplate);

// The words of a desktop entry's Exec value: blanks separate them, double quotes group them
// (with \" \` \$ \\ inside), "%%" becomes "%" and any remaining field code is dropped. An
// unterminated quote gives no words at all.
QStringList SplitExecLine(const QString& exec);

// Opens a link with the desktop's handler; when the desktop refuses, starts the default handler
// of HTML documents with the target as its last argument. Returns a launch code: above 32 on
// success. Only http, https and mailto targets are opened; any other is refused with
// launch::AccessDenied before anything is asked of the desktop.
int LaunchLink(const QString& target);

// The explanation of a failed open, for the code of LaunchLink.
QString LaunchFailureText(int code);
// The whole text of the failure box.
QString LaunchFailureMessage(int code);

} // namespace examora
