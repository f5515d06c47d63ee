// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "blockwalk.h"
#include "dialog.h"
#include "examsettings.h"
#include "hoverbutton.h"
#include "questionfields.h"
#include "wraplabel.h"

#include <optional>
#include <string>

namespace examora {

struct FileChoice;
struct QuestionBlockLines;

// The test editor: walks an existing test question by question and builds a new test from the
// questions kept (changed or not), leaving out the deleted ones and appending new ones after the
// last; the new test is written to a file the user names. The opened file is only read, and is
// read again from its start at every step.
class CEditorDlg : public Dialog, public QuestionFields {
  public:
    CEditorDlg();

    // The state of every showing: no file, empty fields, all counters 0.
    void Reset();
    // Opens file with question (from 1) on screen, the ones before it kept unchanged; for the
    // checker's report, before DoModal.
    void OpenAt(const FileChoice& file, int question);

    int m_nAddMode = 0;
    std::string m_strFilePath; // native path of the opened file; empty: no file
    // The opened file's lines before the EndLine (m_nLineCount) and the question line of the
    // next block to read (m_nReadPos).
    BlockWalk m_walk;
    std::string m_strTestText; // whole blocks, "\n" line breaks, never the EndLine
    CHoverButton m_btnClose;
    CHoverButton m_btnOpen;
    CHoverButton m_btnNext;
    CHoverButton m_btnSave;
    CHoverButton m_btnDelete;
    CHoverButton m_btnHelp;
    CHoverButton m_btnAdd;
    CWrapLabel m_lblInfoCaption;
    int m_nInMemory = 0;
    int m_nQuestionNo = 0;
    int m_nTotal = 0;
    int m_nRemaining = 0;
    std::string m_strFileName;
    std::optional<ExamSettings> m_exam; // of the opened test, written beside the saved one
    CHoverButton m_btnExam;

  protected:
    void DoDataExchange(DataExchange& dx) override;
    bool OnInitDialog() override;

  private:
    void OnOpenFile();
    bool OpenFile(const FileChoice& choice);
    void OnNextQuestion();
    // Keeps the question on screen and shows the next; false after a refusal or a file error.
    bool KeepAndAdvance();
    void OnDeleteQuestion();
    void OnAddQuestion();
    void OnSaveFile();
    void OnHelpButton();
    // Virtual so that tests can choose without the dialog.
    virtual void OnExamSettings();
    void ReadExamSettings(const std::string& testPath);

    // After the last question: offers adding, else saving.
    void EndStep();
    void TakeBlock(const QuestionBlockLines& block);
    bool QuestionIsCurrent() const { return !m_walk.PastTheEnd(); }
};

} // namespace examora
