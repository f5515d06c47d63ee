#pragma once

#include "appsettings.h"
#include "builderdlg.h"
#include "classroomserver.h"
#include "dialog.h"
#include "editordlg.h"
#include "hoverbutton.h"
#include "pupilnamedlg.h"
#include "resultsdlg.h"
#include "supportdlg.h"
#include "testrun.h"

#include <QDateTime>
#include <QIcon>
#include <QMetaObject>
#include <QTemporaryDir>
#include <QUuid>
#include <memory>
#include <optional>

namespace examora {

class Journal;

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

  protected:
    void DoDataExchange(DataExchange& dx) override;
    bool OnInitDialog() override;
    void OnSysCommand(unsigned command) override;

  private:
    void OnOpenFile();
    // pupilName: Windows-1251, as asked; empty when not asked.
    void OpenTestFile(const QString& path, const QString& fileName, const std::string& pupilName);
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
    bool AskPupilName(std::string& name);
    void StartJournalRun(const std::string& name);
    void RecordRun(const RunResult& result);

    // A test held by the class server (runnerclassroom.cpp). OfferServerTest: true when
    // "Начало" was handled without a file (a server test, or cancelled).
    bool OfferServerTest(const std::string& pupilName);
    void StartServerRun(const PublishedTestInfo& test, const std::string& pupilName);
    void SendServerAnswer();
    bool QueueServerFinish();
    void ShowServerResult();
    // Marks of earlier runs that came in after their window was gone (the program closed
    // while it waited): shown once each.
    void ShowEarlierServerMarks();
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
    QMetaObject::Connection m_delivered;
    QString m_strStartupTest;

    struct ServerRun {
        QUuid id;
        QString title;
        qint64 finishCall = 0; // the queued request for the mark, once asked
    };
    QMetaObject::Connection m_settled;
    std::optional<ServerRun> m_serverRun;
    std::unique_ptr<QTemporaryDir> m_serverTestDir; // the unmarked questions of that run
};

} // namespace examora
