// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "examsettings.h"

#include <QDialog>
#include <optional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QSpinBox;

namespace examora {

// "Экзамен..." of the builder and the editor: whether a test is given as an exam, and its rules.
// What the teacher chooses is written beside the test when it is saved.
class CExamSettingsDlg : public QDialog {
  public:
    // questionCount: the test's questions, for the findings shown under the rules. helpPage:
    // the page F1 opens, that of the window the rules are chosen for.
    CExamSettingsDlg(const std::optional<ExamSettings>& exam, int questionCount,
                     const QString& helpPage, QWidget* parent = nullptr);

    std::optional<ExamSettings> exam() const;

    QGroupBox* examBox() const { return m_examBox; }
    QCheckBox* shuffleQuestionsBox() const { return m_shuffleQuestions; }
    QCheckBox* shuffleAnswersBox() const { return m_shuffleAnswers; }
    QCheckBox* hideCountersBox() const { return m_hideCounters; }
    QSpinBox* timeLimitBox() const { return m_timeLimit; }
    QCheckBox* showWrongListBox() const { return m_showWrongList; }
    QLabel* findings() const { return m_findings; }

  private:
    void updateFindings();

    int m_nQuestionCount;
    QGroupBox* m_examBox;
    QCheckBox* m_shuffleQuestions;
    QCheckBox* m_shuffleAnswers;
    QCheckBox* m_hideCounters;
    QSpinBox* m_timeLimit;
    QCheckBox* m_showWrongList;
    QLabel* m_findings;
};

// Shows the dialog; true when the teacher accepted it, with the choice in exam.
bool EditExamSettings(QWidget* owner, std::optional<ExamSettings>& exam, int questionCount,
                      const QString& helpPage);

} // namespace examora
