#pragma once

#include "builderdlg.h"
#include "dialog.h"
#include "editordlg.h"
#include "hoverbutton.h"
#include "resultsdlg.h"
#include "supportdlg.h"
#include "testrun.h"

#include <QIcon>

namespace examora {

// The main window: one test run for the life of the program, shown question by question, and
// the commands that open a test, show its result and reach the other dialogs.
class CRunnerDlg : public Dialog {
  public:
    CRunnerDlg();

    const TestRun& run() const { return m_run; }

    // A test named on the command line: opened once the window is up, as if chosen with
    // "Начало".
    void SetStartupTest(const QString& path) { m_strStartupTest = path; }

  protected:
    void DoDataExchange(DataExchange& dx) override;
    bool OnInitDialog() override;
    void OnSysCommand(unsigned command) override;

  private:
    void OnOpenFile();
    void OpenTestFile(const QString& path, const QString& fileName);
    void OnAnswer(int choice);
    void OnResults();
    void OnHelp();

    // Virtual so that tests can see which command reaches which dialog.
    virtual void ShowBuilder();
    virtual void ShowEditor();
    virtual void ShowSupport();
    virtual void ShowAbout();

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
    QString m_strStartupTest;
};

} // namespace examora
