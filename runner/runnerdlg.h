// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "appsettings.h"
#include "builderdlg.h"
#include "classroomserver.h"
#include "dialog.h"
#include "editordlg.h"
#include "examsettings.h"
#include "hoverbutton.h"
#include "journalrecord.h"
#include "pupilnamedlg.h"
#include "resultsdlg.h"
#include "supportdlg.h"
#include "testrun.h"

#include <QDateTime>
#include <QIcon>
#include <QMetaObject>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>

namespace examora {

class Journal;
struct OpenRun;
struct ServerCall;

// The main window: one test run for the life of the program, shown question by question, and
// the commands that open a test, show its result and reach the other dialogs.
class CRunnerDlg : public Dialog {
  public:
    CRunnerDlg();
    ~CRunnerDlg() override;

    const TestRun& run() const { return m_run; }

    // The results journal (not owned); without one nothing is recorded.
    void SetJournal(Journal* journal);
    void SetSettings(const AppSettings& settings) { m_settings = settings; }
    const AppSettings& settings() const { return m_settings; }
    // A test named on the command line: opened once the window is up, as if chosen with
    // "Начало".
    void SetStartupTest(const QString& path) { m_strStartupTest = path; }

    // Milliseconds on a steady clock, which the time limit of an exam is measured with.
    using Clock = std::function<qint64()>;
    void SetClock(Clock clock) { m_clock = std::move(clock); }
    // The exam rules of the run shown; nullopt outside exam mode.
    const std::optional<ExamSettings>& exam() const { return m_exam; }

  protected:
    void DoDataExchange(DataExchange& dx) override;
    bool OnInitDialog() override;
    void OnSysCommand(unsigned command) override;
    // In an exam run, ending the window asks first and Escape does nothing.
    void OnOK() override;
    void OnCancel() override;
    void OnEscape() override;

  private:
    // A run of a test held by the class server.
    struct ServerRun {
        QUuid id;
        qint64 testId = 0;
        QString title;
        QString examSettings;                     // of the version the run is on, as published
        qint64 finishCall = 0;                    // the queued request for the mark, once asked
        bool recorded = false;                    // its mark is in this computer's journal
        bool keptForMark = false;                 // kept for that record once it asked for it
        std::vector<PublishedQuestion> questions; // as received, without the key
    };

    void OnOpenFile();
    // pupilName: as asked; empty when not asked. serverRun: the file is the
    // unmarked copy of that server test.
    void OpenTestFile(const QString& path, const QString& fileName, const QString& pupilName,
                      std::optional<ServerRun> serverRun = std::nullopt);
    void OnAnswer(int choice);
    void OnResults();
    void OnHelp();

    // Virtual so that tests can see which command reaches which dialog.
    virtual void ShowBuilder();
    virtual void ShowEditor();
    virtual void ShowSupport();
    virtual void ShowAbout();
    virtual void ShowSettings();
    virtual void ShowJournal();
    virtual void ShowPublish();
    virtual void ShowClassroom();

    // The journal's part of a run (runnerjournal.cpp).
    bool AskPupilName(QString& name);
    void StartJournalRun(const QString& name);
    void RecordRun(const RunResult& result, RunEnd end = RunEnd::Finished);
    // The journal's upgrade at the start is done: what the start left to it is done now.
    void OnJournalUpgraded();
    void ShowPrompts();

    // Exam mode (runnerexam.cpp). A run is an exam when its test brings exam settings or the
    // computer's settings make every test one.
    bool ExamRunGoesOn() const;
    bool ExamInForce() const { return m_settings.examMode || m_exam.has_value(); }
    // The exam settings for the test at path; false when they or the test cannot be read, which
    // has been said.
    bool ExamSettingsFor(const QString& path, std::optional<ExamSettings>& exam);
    // A test's own rules (or none) as this computer gives them: in exam mode never weaker.
    std::optional<ExamSettings> WithComputerRules(const std::optional<ExamSettings>& own) const;
    // The rules a server test was published with (text); false when they cannot be read, which
    // has been said.
    bool ServerExamSettings(const QString& text, std::optional<ExamSettings>& exam);
    void StartExamRun(qint64 usedMs);
    void KeepExamRun();
    // A server run outside exam mode is kept as well, for its answers to go on after a restart.
    void KeepServerRun(qint64 usedMs);
    // The run ends before its last answer; recorded so, with what was answered.
    void EndExamRun(RunEnd end);
    void OnExamAnswered();
    // Nothing of the run shown stays on screen or in the results.
    void ForgetRun();
    void ShowExamView();
    void OnClockTick();
    bool AskLeaveExamRun(const QString& question);
    // True when a run a crash cut short goes on.
    bool OfferLeftOverRun();
    // "Продолжить тест?" with the answers the run would go on with.
    bool AskContinueRun(const JournalRecord& r, std::size_t answered);
    bool ContinueRun(const OpenRun& left);
    qint64 UsedMs() const;
    JournalRecord RecordSoFar(RunEnd end) const;

    // A test held by the class server (runnerclassroom.cpp). OfferServerTest: true when
    // "Начало" was handled without a file (a server test, or cancelled).
    bool OfferServerTest(const QString& pupilName);
    void StartServerRun(const PublishedTestInfo& test, const QString& pupilName);
    void SendServerAnswer();
    bool QueueServerFinish();
    void ShowServerResult();
    // The server's figures of this run into this computer's journal and its counter, once.
    void RecordServerRun(const ServerResult& result);
    // The server lists the wrong answers in the test's own order; a shuffled run shows them as
    // the pupil saw them, the way a local run does.
    ServerResult AsShown(const ServerResult& result) const;
    // A server run a restart cut short, offered once the server has said what it holds of it:
    // taken up with the questions from the server and the answers from the outbox and the
    // server, or given up, when the server marks what was answered. True when it goes on, or
    // is to be offered again.
    bool OfferServerRunLeft(const OpenRun& left);
    // onServer: the answers the server holds.
    bool ResumeServerRun(const OpenRun& left, const StartedRun& started,
                         const std::vector<std::pair<int, int>>& onServer);
    void GiveUpServerRun(const OpenRun& left);
    // The run's answers as queued for the server, in the test's own numbering.
    std::vector<std::pair<int, int>> QueuedServerAnswers(const QUuid& run) const;
    // The answers a run taken up again goes on with: the outbox's, then those the server holds
    // beyond them (one sent ahead of its local commit when the program ended counts as given).
    std::vector<std::pair<int, int>>
    ServerRunAnswers(const QUuid& run, const std::vector<std::pair<int, int>>& onServer) const;
    // Marks of earlier runs that came in after their window was gone (the program closed
    // while it waited, or a run left over was given up): shown once each, and recorded in
    // this computer's journal with what was kept of the run.
    void ShowEarlierServerMarks();
    void RecordEarlierServerRun(const ServerCall& call, const std::optional<ServerResult>& result);
    void ShowServerMark(const ServerResult& result, const QString& journalLine);

    TestRun m_run;
    CResultsDlg m_dlgResults;
    CSupportDlg m_dlgSupport;
    CBuilderDlg m_dlgBuilder;
    CEditorDlg m_dlgEditor;
    CHoverButton m_btnExit;
    CHoverButton m_btnResults;
    CHoverButton m_btnStart;
    int m_nCurrentAnswer = 0;
    QIcon m_hIcon;

    Journal* m_journal = nullptr;
    AppSettings m_settings;
    CPupilNameDlg m_dlgPupilName;
    QString m_strPupilName; // of the run, when asked
    QDateTime m_runStarted;
    bool m_bRunRecorded = false;
    QUuid m_lastRecordId;
    QString m_strJournalLine;
    QString m_strJournalDetails;
    QMetaObject::Connection m_delivered;
    QMetaObject::Connection m_journalNotice;
    QMetaObject::Connection m_upgraded;
    // A left-over run could not be looked for while the journal was upgraded.
    bool m_bOfferAfterUpgrade = false;
    QString m_strStartupTest;

    std::optional<ExamSettings> m_exam;
    QUuid m_runId;
    Clock m_clock;
    qint64 m_clockStart = 0;
    qint64 m_usedBefore = 0; // of a run continued after a crash
    qint64 m_keptAtUsed = 0; // the time used when the run was last kept in the journal
    QTimer m_clockTimer;
    std::string m_strHiddenCounter;
    std::string m_strTimeLeft;
    QString m_strCurrentAnswerTitle, m_strCurrentAnswerName; // while the time left stands there

    QMetaObject::Connection m_settled;
    std::optional<ServerRun> m_serverRun;
    std::unique_ptr<QTemporaryDir> m_serverTestDir; // the unmarked questions of that run
};

} // namespace examora
