// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "services.h"

namespace examora {

// The services of a real desktop session.
class QtServices : public Services {
  public:
    MessageResult messageBox(QWidget* owner, const QString& text, const QString& title,
                             MessageIcon icon, MessageButtons buttons,
                             const QString& details) override;
    void fileError(QWidget* owner, const FileError& error) override;
    FileChoice openFileDialog(QWidget* owner, const FileDialogOptions& options) override;
    FileChoice saveFileDialog(QWidget* owner, const FileDialogOptions& options) override;
    bool startProgram(const QString& program, const QStringList& arguments) override;
    bool openUrl(const QUrl& url) override;
    void beep() override;
    void showHelpWindow(QWidget* owner, const QUrl& page) override;
    int runModal(Dialog& dialog) override;
};

// " Text Files (*.txt) |*.txt||" -> "Text Files (*.txt)" entries for a Qt file dialog.
QStringList QtFileFilters(const QString& classicFilter);
// "GIFT (*.gift)" -> "gift": the extension a name typed without one gets; empty when the first
// pattern is no plain "*.ext".
QString FilterSuffix(const QString& qtFilter);

} // namespace examora
