#pragma once

#include "dialog.h"
#include "hoverbutton.h"
#include "wraplabel.h"

#include <string>

namespace examora {

struct QuestionBlockLines;
struct TypedQuestion;

// The test editor: walks an existing test question by question and builds a new test from the
// questions kept (changed or not), leaving out the deleted ones and appending new ones after the
// last; the new test is written to a file the user names. The opened file is only read, and is
// read again from its start at every step.
class CEditorDlg : public Dialog {
  public:
    CEditorDlg();

    // The state of every showing: no file, empty fields, all counters 0.
    void Reset();

    int m_nAddMode = 0;
    std::string m_strFilePath; // native path of the opened file; empty: no file
    int m_nLineCount = 0;
    int m_nReadPos = 0;        // question line of the next block to read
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
    std::string m_strInfo;
    std::string m_strQuestion;
    int m_nRightAnswer = -1;
    std::string m_strAnswer1;
    std::string m_strAnswer2;
    std::string m_strAnswer3;
    std::string m_strAnswer4;
    int m_nTotal = 0;
    int m_nRemaining = 0;
    std::string m_strFileName;

  protected:
    void DoDataExchange(DataExchange& dx) override;
    bool OnInitDialog() override;

  private:
    void OnOpenFile();
    void OnNextQuestion();
    void OnDeleteQuestion();
    void OnAddQuestion();
    void OnSaveFile();
    void OnHelpButton();

    // After the last question: offers adding, else saving.
    void EndStep();
    void TakeBlock(const QuestionBlockLines& block);
    bool QuestionIsCurrent() const { return m_nReadPos < m_nLineCount + 6; }
    TypedQuestion Typed() const;
    void ClearFields();
};

} // namespace examora
