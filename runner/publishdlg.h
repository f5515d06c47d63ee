// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "publishedtest.h"
#include "serversettings.h"

#include <QDialog>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace examora {

// "Дополнительно → Опубликовать тест...": the title and who may take it, then the test goes to
// the class server on a thread of its own; the dialog says how it went.
class CPublishDlg : public QDialog {
    Q_OBJECT
  public:
    CPublishDlg(const ServerSettings& server, TestToPublish test, QWidget* parent = nullptr);

    QLineEdit* titleEdit() const { return m_title; }
    QRadioButton* everyoneButton() const { return m_everyone; }
    QLineEdit* classEdit() const { return m_class; }
    QSpinBox* attemptsBox() const { return m_attempts; }
    QPushButton* publishButton() const { return m_publish; }
    QLabel* status() const { return m_status; }
    // The version the server gave, once published.
    int publishedVersion() const { return m_version; }

  signals:
    void finished(bool ok);

  private:
    void publish();

    ServerSettings m_server;
    TestToPublish m_test;
    QLineEdit* m_title;
    QRadioButton* m_everyone;
    QRadioButton* m_onlyClass;
    QLineEdit* m_class;
    QSpinBox* m_attempts;
    QPushButton* m_publish;
    QPushButton* m_close;
    QLabel* m_status;
    int m_version = 0;
};

} // namespace examora
