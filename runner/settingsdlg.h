// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "appsettings.h"

#include <QDialog>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace examora {

class ReplyChannel;

// "Дополнительно → Настройки...": the pupil-name question, exam mode, the teacher's password,
// where the journal is kept and the school marks' thresholds. What the administrator set
// system-wide is shown, not editable.
class CSettingsDlg : public QDialog {
    Q_OBJECT
  public:
    explicit CSettingsDlg(const AppSettings& settings, QWidget* parent = nullptr);
    ~CSettingsDlg() override;

    AppSettings settings() const;

    QCheckBox* askNameBox() const { return m_askName; }
    QCheckBox* examModeBox() const { return m_examMode; }
    QLineEdit* newPasswordEdit() const { return m_newPassword; }
    QLineEdit* repeatPasswordEdit() const { return m_repeatPassword; }
    QCheckBox* removePasswordBox() const { return m_removePassword; }
    QLabel* passwordState() const { return m_passwordState; }
    QRadioButton* localButton() const { return m_local; }
    QRadioButton* serverButton() const { return m_server; }
    QLineEdit* hostEdit() const { return m_host; }
    QSpinBox* portBox() const { return m_port; }
    QLineEdit* databaseEdit() const { return m_database; }
    QLineEdit* userEdit() const { return m_user; }
    QLineEdit* serviceEdit() const { return m_service; }
    QPushButton* checkButton() const { return m_check; }
    QLabel* checkResult() const { return m_checkResult; }
    // The least percent of right answers for a 3, a 4 and a 5.
    QSpinBox* markBox(int mark) const { return m_marks[mark - 3]; }

    // Refuses thresholds that do not rise and two different new passwords; the dialog stays up.
    void accept() override;

  signals:
    void checkFinished();

  private:
    void lockIfSet(QWidget* widget, bool locked);
    void updateEnabled();
    MarkThresholds typedMarks() const;
    void checkConnection();

    AppSettings m_given;
    QCheckBox* m_askName;
    QCheckBox* m_examMode;
    QLineEdit* m_newPassword;
    QLineEdit* m_repeatPassword;
    QCheckBox* m_removePassword;
    QLabel* m_passwordState;
    QRadioButton* m_local;
    QRadioButton* m_server;
    QLineEdit* m_host;
    QSpinBox* m_port;
    QLineEdit* m_database;
    QLineEdit* m_user;
    QLineEdit* m_service;
    QPushButton* m_check;
    QLabel* m_checkResult;
    QSpinBox* m_marks[3];
    std::shared_ptr<ReplyChannel> m_replies; // the connection check's way back
};

} // namespace examora
