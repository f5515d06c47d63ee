// SPDX-License-Identifier: GPL-3.0-or-later
#include "examsettingsdlg.h"

#include "dialogunits.h"
#include "examcheck.h"
#include "helpfile.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace examora {

CExamSettingsDlg::CExamSettingsDlg(const std::optional<ExamSettings>& exam, int questionCount,
                                   const QString& helpPage, QWidget* parent)
    : QDialog(parent), m_nQuestionCount(questionCount) {
    setFont(DialogFont("MS Sans Serif", 8));
    setWindowTitle(QStringLiteral("Examora ::: Экзамен"));
    BindHelpKey(this, [helpPage] { return helpPage; });
    auto* layout = new QVBoxLayout(this);

    m_examBox = new QGroupBox(QStringLiteral("Давать этот тест как экзамен"), this);
    m_examBox->setCheckable(true);
    auto* rules = new QVBoxLayout(m_examBox);
    m_shuffleQuestions = new QCheckBox(QStringLiteral("Перемешивать вопросы"), m_examBox);
    m_shuffleAnswers = new QCheckBox(QStringLiteral("Перемешивать ответы"), m_examBox);
    m_hideCounters = new QCheckBox(
        QStringLiteral("Не показывать число правильных ответов до конца теста"), m_examBox);
    m_showWrongList = new QCheckBox(QStringLiteral("Показывать в конце список ошибок"), m_examBox);
    m_timeLimit = new QSpinBox(m_examBox);
    m_timeLimit->setRange(0, kMaxTimeLimitMinutes);
    m_timeLimit->setSpecialValueText(QStringLiteral("без ограничения"));
    m_timeLimit->setSuffix(QStringLiteral(" мин."));
    for (QCheckBox* box : {m_shuffleQuestions, m_shuffleAnswers, m_hideCounters})
        rules->addWidget(box);
    auto* time = new QFormLayout;
    time->addRow(QStringLiteral("Время на тест:"), m_timeLimit);
    rules->addLayout(time);
    rules->addWidget(m_showWrongList);
    layout->addWidget(m_examBox);

    m_findings = new QLabel(this);
    m_findings->setWordWrap(true);
    layout->addWidget(m_findings);
    auto* note = new QLabel(QStringLiteral("Правила записываются при сохранении теста в файл "
                                           "рядом с ним (имя теста и «.exam»). Копируйте его "
                                           "вместе с тестом; сам файл теста не меняется."),
                            this);
    note->setWordWrap(true);
    layout->addWidget(note);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("ОК"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    const ExamSettings shown = exam.value_or(ExamSettings::ForAnyTest());
    m_examBox->setChecked(exam.has_value());
    m_shuffleQuestions->setChecked(shown.shuffleQuestions);
    m_shuffleAnswers->setChecked(shown.shuffleAnswers);
    m_hideCounters->setChecked(shown.hideCounters);
    m_timeLimit->setValue(shown.timeLimitMinutes);
    m_showWrongList->setChecked(shown.showWrongList);

    connect(m_examBox, &QGroupBox::toggled, this, &CExamSettingsDlg::updateFindings);
    for (QCheckBox* box : {m_shuffleQuestions, m_shuffleAnswers, m_hideCounters, m_showWrongList})
        connect(box, &QCheckBox::toggled, this, &CExamSettingsDlg::updateFindings);
    connect(m_timeLimit, &QSpinBox::valueChanged, this, &CExamSettingsDlg::updateFindings);
    updateFindings();
}

std::optional<ExamSettings> CExamSettingsDlg::exam() const {
    if (!m_examBox->isChecked())
        return std::nullopt;
    ExamSettings s;
    s.shuffleQuestions = m_shuffleQuestions->isChecked();
    s.shuffleAnswers = m_shuffleAnswers->isChecked();
    s.hideCounters = m_hideCounters->isChecked();
    s.timeLimitMinutes = m_timeLimit->value();
    s.showWrongList = m_showWrongList->isChecked();
    return s;
}

void CExamSettingsDlg::updateFindings() {
    // The checker's own words, as "Проверить тест..." would give them.
    QStringList lines;
    if (const auto chosen = exam())
        for (const formats::Diagnostic& d : formats::CheckExamSettings(*chosen, m_nQuestionCount))
            lines << QString::fromUtf8(formats::SeverityWord(d.severity)) + QStringLiteral(": ") +
                         QString::fromStdString(d.text);
    m_findings->setText(lines.join(QLatin1Char('\n')));
    m_findings->setVisible(!lines.isEmpty());
    // The findings come and go: the window follows them rather than squeezing the rules.
    if (layout())
        layout()->activate();
    adjustSize();
}

bool EditExamSettings(QWidget* owner, std::optional<ExamSettings>& exam, int questionCount,
                      const QString& helpPage) {
    CExamSettingsDlg dlg(exam, questionCount, helpPage, owner);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    exam = dlg.exam();
    return true;
}

} // namespace examora
