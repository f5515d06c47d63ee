// SPDX-License-Identifier: GPL-3.0-or-later
#include "qtservices.h"

#include "desktop.h"
#include "dialog.h"
#include "fileerrortext.h"
#include "helpwindow.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <algorithm>

namespace examora {

QStringList QtFileFilters(const QString& classicFilter) {
    // " Text Files (*.txt) |*.txt||": description, pattern, description, pattern, ...
    const QStringList parts = classicFilter.split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString description = parts[i].trimmed();
        const QString pattern = parts[i + 1].trimmed();
        if (description.isEmpty() && pattern.isEmpty())
            break;
        QString entry = description;
        // Qt takes the patterns from the parentheses; add them when the description has none.
        if (!entry.contains(QLatin1Char('(')))
            entry += QStringLiteral(" (%1)").arg(
                QString(pattern).replace(QLatin1Char(';'), QLatin1Char(' ')));
        filters << entry;
    }
    return filters;
}

QString FilterSuffix(const QString& qtFilter) {
    // "GIFT (*.gift)": the extension of the first pattern, when it is a plain "*.ext".
    const qsizetype open = qtFilter.indexOf(QLatin1Char('('));
    const qsizetype close = qtFilter.indexOf(QLatin1Char(')'), open);
    if (open < 0 || close < 0)
        return {};
    const QString first = qtFilter.mid(open + 1, close - open - 1).section(QLatin1Char(' '), 0, 0);
    if (!first.startsWith(QStringLiteral("*.")))
        return {};
    const QString suffix = first.mid(2);
    return suffix.contains(QLatin1Char('*')) || suffix.contains(QLatin1Char('?')) ? QString()
                                                                                  : suffix;
}

MessageResult QtServices::messageBox(QWidget* owner, const QString& text, const QString& title,
                                     MessageIcon icon, MessageButtons buttons,
                                     const QString& details) {
    QMessageBox box(owner);
    box.setWindowTitle(title);
    box.setText(text);
    box.setTextFormat(Qt::PlainText);
    // Folded away behind the box's own details button, which reads "Подробнее" in Russian.
    if (!details.isEmpty())
        box.setDetailedText(details);
    switch (icon) {
    case MessageIcon::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case MessageIcon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    case MessageIcon::Stop:
        box.setIcon(QMessageBox::Critical);
        break;
    }
    if (buttons != MessageButtons::Ok) {
        QPushButton* yes = box.addButton(QStringLiteral("Да"), QMessageBox::YesRole);
        QPushButton* no = box.addButton(QStringLiteral("Нет"), QMessageBox::NoRole);
        box.setDefaultButton(buttons == MessageButtons::YesNoNoDefault ? no : yes);
        box.setEscapeButton(no);
        box.exec();
        return box.clickedButton() == yes ? MessageResult::Yes : MessageResult::No;
    }
    box.addButton(QMessageBox::Ok);
    box.exec();
    return MessageResult::Ok;
}

void QtServices::fileError(QWidget* owner, const FileError& error) {
    QMessageBox box(QMessageBox::Critical, QApplication::applicationName(), FileErrorText(error),
                    QMessageBox::Ok, owner);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

namespace {

// A name typed into a save dialog without extension takes the extension of the type chosen in
// the list; decided on accepting, before the dialog's own overwrite question looks at the name.
class TypedFileDialog : public QFileDialog {
  public:
    TypedFileDialog(QWidget* owner, QString fallback)
        : QFileDialog(owner), m_fallback(std::move(fallback)) {}

    void accept() override {
        if (acceptMode() == QFileDialog::AcceptSave) {
            const QString suffix = FilterSuffix(selectedNameFilter());
            setDefaultSuffix(suffix.isEmpty() ? m_fallback : suffix);
        }
        QFileDialog::accept();
    }

  private:
    QString m_fallback;
};

FileChoice runFileDialog(QWidget* owner, const FileDialogOptions& options, bool save) {
    TypedFileDialog dialog(owner, options.defaultExtension);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Open does not insist on an existing file: a bad name ends in the reader's file error.
    dialog.setFileMode(QFileDialog::AnyFile);
    const QStringList filters = QtFileFilters(options.filter);
    dialog.setNameFilters(filters);
    dialog.setDefaultSuffix(options.defaultExtension);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !(save && options.confirmOverwrite));
    dialog.setOption(QFileDialog::ReadOnly, false);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    FileChoice choice;
    choice.accepted = true;
    choice.path = QFileInfo(dialog.selectedFiles().first()).absoluteFilePath();
    choice.fileName = QFileInfo(choice.path).fileName();
    choice.filterIndex =
        std::max(0, static_cast<int>(filters.indexOf(dialog.selectedNameFilter())));
    return choice;
}

} // namespace

FileChoice QtServices::openFileDialog(QWidget* owner, const FileDialogOptions& options) {
    return runFileDialog(owner, options, false);
}

FileChoice QtServices::saveFileDialog(QWidget* owner, const FileDialogOptions& options) {
    return runFileDialog(owner, options, true);
}

bool QtServices::startProgram(const QString& program, const QStringList& arguments) {
    return StartDetached(program, arguments);
}

bool QtServices::openUrl(const QUrl& url) {
    return OpenWithDesktop(url);
}

void QtServices::showHelpWindow(QWidget* owner, const QUrl& page) {
    if (!owner)
        owner = QApplication::activeModalWidget();
    HelpWindow::open(owner, page);
}

void QtServices::beep() {
    QApplication::beep();
}

int QtServices::runModal(Dialog& dialog) {
    if (QDialog* w = dialog.window(); w && !dialog.isEnded())
        w->exec();
    return dialog.result();
}

} // namespace examora
