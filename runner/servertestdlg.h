// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "classroomserver.h"
#include "serversettings.h"

#include <QDialog>
#include <vector>

class QLabel;
class QListWidget;
class QPushButton;

namespace examora {

// What "Начало" offers when the journal is on the class server: the open published tests, read
// on a thread of their own, or a test from a file as always. With the server away it says so,
// and the file stays one click away.
class CServerTestDlg : public QDialog {
    Q_OBJECT
  public:
    enum Choice { Cancel, FromFile, FromServer };

    explicit CServerTestDlg(const ServerSettings& server, QWidget* parent = nullptr);

    Choice choice() const { return m_choice; }
    // The test chosen, for FromServer.
    const PublishedTestInfo& chosen() const { return m_chosen; }

    QListWidget* list() const { return m_list; }
    QPushButton* startButton() const { return m_start; }
    QPushButton* fileButton() const { return m_file; }
    QLabel* status() const { return m_status; }

  signals:
    // The server's answer (or its absence) is on screen.
    void loaded();

  private:
    void show(const std::optional<std::vector<PublishedTestInfo>>& tests, const QString& error);

    std::vector<PublishedTestInfo> m_tests;
    PublishedTestInfo m_chosen;
    Choice m_choice = Cancel;
    QListWidget* m_list;
    QPushButton* m_start;
    QPushButton* m_file;
    QLabel* m_status;
};

} // namespace examora
