#pragma once

#include "appsettings.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace examora {

// "Дополнительно → Настройки...": the pupil-name question and where the journal is kept.
class CSettingsDlg : public QDialog {
    Q_OBJECT
  public:
    explicit CSettingsDlg(const AppSettings& settings, QWidget* parent = nullptr);

    AppSettings settings() const;

    QCheckBox* askNameBox() const { return m_askName; }
    QRadioButton* localButton() const { return m_local; }
    QRadioButton* serverButton() const { return m_server; }
    QLineEdit* hostEdit() const { return m_host; }
    QSpinBox* portBox() const { return m_port; }
    QLineEdit* databaseEdit() const { return m_database; }
    QLineEdit* userEdit() const { return m_user; }
    QLineEdit* serviceEdit() const { return m_service; }
    QPushButton* checkButton() const { return m_check; }
    QLabel* checkResult() const { return m_checkResult; }
    QLabel* localOnlyNote() const { return m_localOnly; }
    // The least percent of right answers for a 3, a 4 and a 5.
    QSpinBox* markBox(int mark) const { return m_marks[mark - 3]; }

  signals:
    void checkFinished();

  private:
    void updateEnabled();
    void onOk();
    void checkConnection();

    QCheckBox* m_askName;
    QRadioButton* m_local;
    QRadioButton* m_server;
    QLineEdit* m_host;
    QSpinBox* m_port;
    QLineEdit* m_database;
    QLineEdit* m_user;
    QLineEdit* m_service;
    QPushButton* m_check;
    QLabel* m_checkResult;
    QLabel* m_localOnly;
    QSpinBox* m_marks[3];
};

} // namespace examora
