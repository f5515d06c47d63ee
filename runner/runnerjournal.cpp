// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's part in the results journal: the pupil's name, one record per finished
// run, and the settings and journal windows.
#include "runnerdlg.h"

#include "commandids.h"
#include "journal.h"
#include "journaldlg.h"
#include "journalentry.h"
#include "services.h"
#include "settingsdlg.h"

#include <QApplication>
#include <QDialog>
#include <utility>

namespace examora {

CRunnerDlg::~CRunnerDlg() {
    QObject::disconnect(m_delivered);
    QObject::disconnect(m_journalNotice);
    QObject::disconnect(m_settled);
    QObject::disconnect(m_upgraded);
}

void CRunnerDlg::SetJournal(Journal* journal) {
    QObject::disconnect(m_delivered);
    QObject::disconnect(m_journalNotice);
    QObject::disconnect(m_settled);
    QObject::disconnect(m_upgraded);
    m_journal = journal;
    if (!journal)
        return;
    // A damaged file found by the background check: the teacher learns what was saved.
    m_journalNotice = QObject::connect(journal, &Journal::notice, journal,
                                       [this](const QString& text, const QString& details) {
                                           ShowWarning(window(), text, details);
                                       });
    m_settled = QObject::connect(journal, &Journal::callSettled, journal,
                                 [this] { ShowEarlierServerMarks(); });
    m_upgraded = QObject::connect(journal, &Journal::upgradeFinished, journal,
                                  [this] { OnJournalUpgraded(); });
    // Once the server has it, the results dialog says so even while it is up.
    m_delivered = QObject::connect(journal, &Journal::delivered, journal, [this](const QUuid& id) {
        if (id == m_lastRecordId) {
            m_strJournalLine = QStringLiteral("Результат записан в журнал на сервере");
            m_strJournalDetails.clear();
            m_dlgResults.SetJournalLine(m_strJournalLine);
        }
    });
}

bool CRunnerDlg::AskPupilName(QString& name) {
    if (!m_settings.askPupilName)
        return true;
    m_dlgPupilName.m_strName.clear();
    if (m_dlgPupilName.DoModal(window()) != IDOK)
        return false;
    name = m_dlgPupilName.m_strName;
    return true;
}

void CRunnerDlg::StartJournalRun(const QString& name) {
    m_strPupilName = name.trimmed();
    m_runStarted = QDateTime::currentDateTime();
    m_bRunRecorded = false;
    m_strJournalLine.clear();
    m_strJournalDetails.clear();
    m_lastRecordId = QUuid();
}

void CRunnerDlg::RecordRun(const RunResult& result, RunEnd end) {
    // Only the first showing of a run's results makes a record; an exam run has made it by then.
    if (m_journal && !m_bRunRecorded) {
        JournalRecord record = MakeJournalRecord(m_run, result, m_runStarted,
                                                 QDateTime::currentDateTime(), m_strPupilName);
        if (m_exam) {
            record.id = m_runId;
            record.end = end;
            record.examSettings = QString::fromLatin1(FormatExamSettings(*m_exam));
        }
        m_bRunRecorded = true;
        m_lastRecordId = record.id;
        const Journal::Outcome outcome = m_journal->record(record);
        m_strJournalLine = outcome.line;
        m_strJournalDetails = outcome.details;
    }
    m_dlgResults.m_strJournalLine = m_journal ? m_strJournalLine : QString();
    m_dlgResults.m_strJournalDetails = m_journal ? m_strJournalDetails : QString();
}

void CRunnerDlg::OnJournalUpgraded() {
    // A run a crash cut short is offered now if the window is free; else "Начало" offers it.
    QWidget* inFront = QApplication::activeModalWidget();
    const bool free =
        (!inFront || inFront == window()) && (m_run.testPath.empty() || m_run.IsOver());
    if (std::exchange(m_bOfferAfterUpgrade, false) && free && OfferLeftOverRun())
        return;
    ShowEarlierServerMarks();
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
            ShowWarning(window(), notice, m_journal->noticeDetails());
    }
}

void CRunnerDlg::ShowJournal() {
    // The window makes its own connection on its reader's thread: to the server as the
    // settings say, or to this computer's journal.
    JournalReader::Opener open;
    QString where;
    // Read as found meanwhile, never upgraded here nor waited for: the window reads again at
    // the upgrade's end.
    const bool upgrading = m_journal && m_journal->upgrading() && !m_settings.useServer;
    if (m_settings.useServer) {
        const ServerSettings server = m_settings.server;
        open = [server](JournalError* error) {
            return JournalStore::OpenServer(server, error, false);
        };
        where = QStringLiteral("сервер");
    } else {
        const QString path =
            m_journal ? m_journal->config().localPath : Journal::DefaultLocalPath();
        open = JournalReader::Local(path, upgrading ? LocalSchema::AsFound : LocalSchema::Upgrade);
        where = QStringLiteral("этот компьютер");
    }
    CJournalDlg dlg(std::move(open), where, m_settings.marks, window());
    if (upgrading) {
        dlg.setNote(QStringLiteral("Журнал обновляется до новой версии программы: записанное за "
                                   "это время появится, когда обновление закончится"));
        QObject::connect(m_journal, &Journal::upgradeFinished, &dlg, [&dlg] {
            dlg.setNote(QString());
            dlg.reload();
        });
    }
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
