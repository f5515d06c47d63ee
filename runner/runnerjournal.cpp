// The main window's part in the results journal: the pupil's name, one record per finished
// run, and the settings and journal windows.
#include "runnerdlg.h"

#include "commandids.h"
#include "journal.h"
#include "journaldlg.h"
#include "journalentry.h"
#include "services.h"
#include "settingsdlg.h"
#include "textcodec.h"

#include <QDialog>

namespace examora {

CRunnerDlg::~CRunnerDlg() {
    QObject::disconnect(m_delivered);
}

void CRunnerDlg::SetJournal(Journal* journal) {
    QObject::disconnect(m_delivered);
    m_journal = journal;
    if (!journal)
        return;
    // Once the server has it, the results dialog says so even while it is up.
    m_delivered = QObject::connect(journal, &Journal::delivered, journal, [this](const QUuid& id) {
        if (id == m_lastRecordId) {
            m_strJournalLine = QStringLiteral("Результат записан в журнал на сервере");
            m_dlgResults.SetJournalLine(m_strJournalLine);
        }
    });
}

bool CRunnerDlg::AskPupilName(std::string& name) {
    if (!m_settings.askPupilName)
        return true;
    m_dlgPupilName.m_strName.clear();
    if (m_dlgPupilName.DoModal(window()) != IDOK)
        return false;
    name = m_dlgPupilName.m_strName;
    return true;
}

void CRunnerDlg::StartJournalRun(const std::string& name) {
    m_strPupilName = FromCp1251(name).trimmed();
    m_runStarted = QDateTime::currentDateTime();
    m_bRunRecorded = false;
    m_strJournalLine.clear();
    m_lastRecordId = QUuid();
}

void CRunnerDlg::RecordRun(const RunResult& result) {
    // Only the first showing of a run's results makes a record.
    if (m_journal && !m_bRunRecorded) {
        const JournalRecord record = MakeJournalRecord(
            m_run, result, m_runStarted, QDateTime::currentDateTime(), m_strPupilName);
        m_bRunRecorded = true;
        m_lastRecordId = record.id;
        m_strJournalLine = m_journal->record(record).line;
    }
    m_dlgResults.m_strJournalLine = m_journal ? m_strJournalLine : QString();
}

void CRunnerDlg::ShowSettings() {
    CSettingsDlg dlg(m_settings, window());
    if (dlg.exec() != QDialog::Accepted)
        return;
    const AppSettings chosen = dlg.settings();
    if (chosen == m_settings)
        return;
    m_settings = chosen;
    m_settings.Save();
    if (m_journal) {
        const QString notice = m_journal->open(JournalConfigFor(m_settings));
        if (!notice.isEmpty())
            ShowWarning(window(), notice);
    }
}

void CRunnerDlg::ShowJournal() {
    std::unique_ptr<JournalStore> server;
    JournalStore* store = nullptr;
    QString where = QStringLiteral("этот компьютер");
    if (m_settings.useServer) {
        QString error;
        server = JournalStore::OpenServer(m_settings.server, &error, false);
        if (server) {
            store = server.get();
            where = QStringLiteral("сервер");
        } else {
            ShowWarning(window(), error + QStringLiteral("\nПоказан журнал этого компьютера."));
        }
    }
    if (!store && m_journal)
        store = m_journal->local();
    if (!store) {
        ShowWarning(window(),
                    QStringLiteral("Журнал результатов недоступен: ") +
                        (m_journal ? m_journal->lastLocalError() : QStringLiteral("он не открыт")));
        return;
    }
    CJournalDlg dlg(*store, where, window());
    // The records of this computer that the server has not got yet, and why.
    if (m_journal && m_journal->config().useServer && m_journal->local()) {
        const int waiting = m_journal->local()->outboxCount();
        if (waiting > 0)
            dlg.setNote(
                QStringLiteral("Ждут передачи на сервер с этого компьютера: %1%2")
                    .arg(waiting)
                    .arg(m_journal->serverError().isEmpty()
                             ? QString()
                             : QStringLiteral(" (") + m_journal->serverError() + QLatin1Char(')')));
    }
    dlg.exec();
}

} // namespace examora
