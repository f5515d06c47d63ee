// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dialog.h"
#include "examsettings.h"
#include "hoverbutton.h"
#include "questionfields.h"

#include <optional>
#include <string>

namespace examora {

// The test builder: a new test typed one question at a time, kept in memory as whole question
// blocks and written to a file the user names. Never reads a file.
class CBuilderDlg : public Dialog, public QuestionFields {
  public:
    CBuilderDlg();

    // The state of every showing: nothing remembered, empty fields, the next question number 1.
    void Reset();

    int m_nQuestionCount = 0;
    std::string m_strTestText; // whole blocks, "\n" line breaks, never the EndLine
    CHoverButton m_btnHelp;
    CHoverButton m_btnClose;
    CHoverButton m_btnSave;
    CHoverButton m_btnRemember;
    int m_nInMemory = 0;
    int m_nQuestionNo = 1;
    std::optional<ExamSettings> m_exam; // written beside the test; none outside exam mode
    CHoverButton m_btnExam;

  protected:
    void DoDataExchange(DataExchange& dx) override;
    bool OnInitDialog() override;

  private:
    void OnRememberQuestion();
    void OnSaveFile();
    void OnHelpButton();
    // Virtual so that tests can choose without the dialog.
    virtual void OnExamSettings();
};

} // namespace examora
