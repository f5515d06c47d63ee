// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "classroomserver.h"
#include "serversettings.h"

#include <QDialog>
#include <memory>
#include <vector>

class QLabel;
class QPushButton;
class QTableWidget;

namespace examora {

class RoomWatcher;

// "Дополнительно → Класс...": the teacher's window of the published tests. The upper list
// holds the tests (close, reopen); the lower one the pupils taking the chosen test, updated
// by the server's notices as each answer comes in.
class CClassDlg : public QDialog {
    Q_OBJECT
  public:
    explicit CClassDlg(const ServerSettings& server, QWidget* parent = nullptr);
    ~CClassDlg() override;

    QTableWidget* testsTable() const { return m_tests; }
    QTableWidget* roomTable() const { return m_room; }
    QPushButton* closeButton() const { return m_closeTest; }
    QPushButton* reopenButton() const { return m_reopenTest; }
    QLabel* status() const { return m_status; }
    QLabel* roomStatus() const { return m_roomStatus; }

    void reloadTests();

  signals:
    // The room list shows what the server last said.
    void roomShown();

  private:
    void showTests(const std::vector<PublishedTestInfo>& tests);
    void watchChosenTest();
    void showRoom(const std::vector<RoomRow>& rows);
    void setChosenOpen(bool open);
    qint64 chosenTest() const;

    ServerSettings m_server;
    std::vector<PublishedTestInfo> m_list;
    QTableWidget* m_tests;
    QTableWidget* m_room;
    QPushButton* m_closeTest;
    QPushButton* m_reopenTest;
    QPushButton* m_reload;
    QLabel* m_status;
    QLabel* m_roomStatus;
    std::unique_ptr<RoomWatcher> m_watcher;
    qint64 m_watched = 0;
};

} // namespace examora
