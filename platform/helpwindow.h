// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QUrl>

class QPushButton;
class QTextBrowser;

namespace examora {

// The program's own help viewer, for when the desktop has nothing to open a help page with: the
// page in a text browser, its links followed inside the window (web and mail links go to the
// desktop), back and forward as in a browser.
class HelpWindow : public QDialog {
  public:
    explicit HelpWindow(QWidget* parent = nullptr);

    void showPage(const QUrl& page);
    QTextBrowser* browser() const { return m_browser; }

    // Shows the page in a new help window owned by `owner`'s window (or by nobody) and returns it;
    // the window deletes itself when closed.
    static HelpWindow* open(QWidget* owner, const QUrl& page);

  private:
    void followLink(const QUrl& link);

    QTextBrowser* m_browser;
    QPushButton* m_back;
    QPushButton* m_forward;
};

} // namespace examora
