// SPDX-License-Identifier: GPL-3.0-or-later
// The main window in exam mode: the rules a test brings, a run that cannot be left unnoticed,
// its time limit, and a run a crash cut short taken up again at the next start.
#include "runnerdlg.h"

#include "dataexchange.h"
#include "examcheck.h"
#include "groupframe.h"
#include "journal.h"
#include "journalentry.h"
#include "runnerids.h"
#include "services.h"
#include "testfile.h"
#include "textcodec.h"

#include <QDialog>
#include <QPlainTextEdit>

namespace examora {
namespace {

// Kept in the journal this often while the pupil thinks, so that a crash costs little time.
constexpr qint64 kKeepEveryMs = 10000;

QString examText(const ExamSettings& exam) {
    return QString::fromLatin1(FormatExamSettings(exam));
}

QString timeLeftText(qint64 leftMs) {
    // Rounded up: "0:00" only when the time is up.
    const qint64 seconds = std::max<qint64>(0, (leftMs + 999) / 1000);
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

bool CRunnerDlg::ExamRunGoesOn() const {
    return m_exam && !m_run.testPath.empty() && !m_run.IsOver();
}

bool CRunnerDlg::ExamSettingsFor(const QString& path, std::optional<ExamSettings>& exam) {
    const std::string nativePath = NativePath(path);
    ExamSettingsRead read;
    if (auto error = ReadExamSettingsFile(nativePath, read)) {
        // The test's own error when it cannot be read either: that is the one to mend.
        native::File test;
        if (auto testError = examora::OpenTestFile(nativePath, test))
            error = std::move(testError);
        services().fileError(window(), *error);
        return false;
    }
    if (read.fault) {
        QString where = PathFromNative(ExamSettingsPath(nativePath));
        if (read.fault->line > 0)
            where += QStringLiteral(", строка %1").arg(read.fault->line);
        ShowWarning(
            window(),
            QStringLiteral("Настройки экзамена не читаются (%1): %2. Тест не открыт.")
                .arg(where, QString::fromStdString(formats::ExamSettingsFaultText(*read.fault))));
        return false;
    }
    exam = WithComputerRules(read.found ? std::optional(read.settings) : std::nullopt);
    return true;
}

bool CRunnerDlg::ServerExamSettings(const QString& text, std::optional<ExamSettings>& exam) {
    std::optional<ExamSettings> own;
    if (!text.isEmpty()) {
        ExamSettingsFault fault;
        own = ParseExamSettings(text.toStdString(), &fault);
        if (!own) {
            ShowWarning(window(),
                        QStringLiteral("Настройки экзамена теста с сервера не читаются (строка "
                                       "%1): %2. Тест не открыт.")
                            .arg(fault.line)
                            .arg(QString::fromStdString(formats::ExamSettingsFaultText(fault))));
            return false;
        }
    }
    exam = WithComputerRules(own);
    return true;
}

std::optional<ExamSettings>
CRunnerDlg::WithComputerRules(const std::optional<ExamSettings>& own) const {
    if (!m_settings.examMode)
        return own;
    return own ? ExamSettings::Stricter(*own, ExamSettings::ForAnyTest())
               : ExamSettings::ForAnyTest();
}

qint64 CRunnerDlg::UsedMs() const {
    return m_usedBefore + (m_clock() - m_clockStart);
}

void CRunnerDlg::StartExamRun(qint64 usedMs) {
    m_usedBefore = usedMs;
    m_clockStart = m_clock();
    m_keptAtUsed = usedMs;
    if (m_exam->timeLimitMinutes > 0) {
        m_strTimeLeft = ToCp1251(timeLeftText(m_exam->timeLimitMinutes * 60000LL - usedMs));
        m_clockTimer.start();
    }
    KeepExamRun();
}

JournalRecord CRunnerDlg::RecordSoFar(RunEnd end) const {
    JournalRecord record = MakeJournalRecord(m_run, m_run.MakeCutShortResult(), m_runStarted,
                                             QDateTime::currentDateTime(), m_strPupilName);
    record.id = m_runId;
    record.end = end;
    if (m_exam)
        record.examSettings = examText(*m_exam);
    if (m_serverRun)
        record.testFileName = m_serverRun->title;
    return record;
}

void CRunnerDlg::KeepExamRun() {
    if (!m_journal)
        return;
    // Found at the next start, it is a run a crash cut short. A server run's answers are in the
    // outbox: what is kept is where the run stood, never a record of its unmarked copy.
    m_keptAtUsed = UsedMs();
    m_journal->keepOpenRun(RecordSoFar(RunEnd::Interrupted), m_keptAtUsed,
                           m_serverRun ? m_serverRun->testId : 0);
}

void CRunnerDlg::KeepServerRun(qint64 usedMs) {
    m_usedBefore = usedMs;
    m_clockStart = m_clock();
    KeepExamRun();
}

void CRunnerDlg::OnExamAnswered() {
    if (!m_run.IsOver()) {
        KeepExamRun();
        return;
    }
    // Recorded with its last answer, whether or not the results are ever opened; a server run
    // asked the server for its mark with that answer.
    m_clockTimer.stop();
    if (!m_serverRun)
        RecordRun(*m_run.MakeResult(), RunEnd::Finished);
    ShowExamView();
}

void CRunnerDlg::EndExamRun(RunEnd end) {
    if (!ExamRunGoesOn())
        return;
    m_clockTimer.stop();
    m_run.EndNow();
    if (end == RunEnd::TimeUp) {
        m_strTimeLeft = ToCp1251(timeLeftText(0));
        m_run.infoText = ToCp1251(QStringLiteral("Время вышло! Тест завершен."));
    }
    // The server marks a server run as a local one is: what was not answered counts as wrong.
    if (m_serverRun)
        QueueServerFinish();
    else
        RecordRun(*m_run.MakeResult(), end);
    ShowExamView();
    UpdateData(false);
}

bool CRunnerDlg::AskLeaveExamRun(const QString& question) {
    // A pupil pressing Enter twice stays in the test.
    if (!AskYesNo(window(), question, QStringLiteral("Examora"), true))
        return false;
    EndExamRun(RunEnd::Stopped);
    return true;
}

void CRunnerDlg::ForgetRun() {
    m_clockTimer.stop();
    m_run = TestRun();
    m_exam.reset();
    m_bRunRecorded = false;
    m_strJournalLine.clear();
    m_lastRecordId = QUuid();
    ShowPrompts();
    ShowExamView();
    UpdateData(false);
}

void CRunnerDlg::ShowExamView() {
    if (!window())
        return;
    // A timed exam shows the time left where the current answer stood.
    const bool timed = m_exam && m_exam->timeLimitMinutes > 0;
    auto* frame = static_cast<GroupFrame*>(control(IDC_CURRENT_ANSWER_FRAME));
    QWidget* field = control(IDC_CURRENT_ANSWER);
    if (frame && field && timed != (frame->title() == QLatin1String("Осталось:"))) {
        if (timed) {
            m_strCurrentAnswerTitle = frame->title();
            m_strCurrentAnswerName = field->accessibleName();
            frame->setTitle(QStringLiteral("Осталось:"));
            field->setAccessibleName(QStringLiteral("Осталось времени"));
        } else {
            frame->setTitle(m_strCurrentAnswerTitle);
            field->setAccessibleName(m_strCurrentAnswerName);
        }
    }
    // What the pupil types into the question would go into the list of wrong answers.
    if (auto* question = control<QPlainTextEdit>(IDC_QUESTION))
        question->setReadOnly(ExamRunGoesOn());
}

void CRunnerDlg::OnClockTick() {
    if (!ExamRunGoesOn() || m_exam->timeLimitMinutes <= 0) {
        m_clockTimer.stop();
        return;
    }
    const qint64 used = UsedMs();
    const qint64 left = m_exam->timeLimitMinutes * 60000LL - used;
    const QString text = timeLeftText(left);
    m_strTimeLeft = ToCp1251(text);
    SetControlText(control(IDC_CURRENT_ANSWER), text);
    if (left <= 0) {
        EndExamRun(RunEnd::TimeUp);
        ShowWarning(window(), QStringLiteral("Время вышло! Просмотрите Ваш результат!"));
    } else if (used - m_keptAtUsed >= kKeepEveryMs) {
        KeepExamRun();
    }
}

void CRunnerDlg::OnOK() {
    if (ExamRunGoesOn() && !AskLeaveExamRun(QStringLiteral("Тест не завершен. Выйти?")))
        return;
    Dialog::OnOK();
}

void CRunnerDlg::OnCancel() {
    if (ExamRunGoesOn() && !AskLeaveExamRun(QStringLiteral("Тест не завершен. Выйти?")))
        return;
    Dialog::OnCancel();
}

void CRunnerDlg::OnEscape() {
    // A key pressed by mistake must not even bring up the question.
    if (ExamRunGoesOn()) {
        services().beep();
        return;
    }
    Dialog::OnEscape();
}

bool CRunnerDlg::OfferLeftOverRun() {
    if (m_journal->upgrading()) {
        m_bOfferAfterUpgrade = true;
        return false;
    }
    const std::optional<OpenRun> left = m_journal->leftOverRun();
    if (!left)
        return false;
    // A server run's answers are on the server too, and it is asked first.
    if (left->serverTest != 0)
        return OfferServerRunLeft(*left);
    const JournalRecord& r = left->record;
    if (AskContinueRun(r, r.answers.size())) {
        if (ContinueRun(*left))
            return true;
        ShowWarning(window(), QStringLiteral("Тест «%1» нельзя продолжить: файл теста изменился "
                                             "или не открывается. Начатый тест записан в журнал "
                                             "как незавершенный.")
                                  .arg(r.testFileName));
    }
    // Given up: recorded as it stood, with what was answered.
    m_journal->record(r);
    return false;
}

bool CRunnerDlg::AskContinueRun(const JournalRecord& r, std::size_t answered) {
    const QString started =
        r.startedUtc.toOffsetFromUtc(r.startedOffset).toString(QStringLiteral("dd.MM.yyyy HH:mm"));
    const QString who =
        r.pupilName.isEmpty() ? QString() : QStringLiteral(", ученик: %1").arg(r.pupilName);
    return AskYesNo(window(),
                    QStringLiteral("Тест «%1» (начат %2%3) не был завершен: отвечено "
                                   "вопросов: %4 из %5.\n\nПродолжить тест?")
                        .arg(r.testFileName, started, who)
                        .arg(answered)
                        .arg(r.questionCount),
                    QStringLiteral("Examora"));
}

bool CRunnerDlg::ContinueRun(const OpenRun& left) {
    const JournalRecord& r = left.record;
    const std::optional<ExamSettings> exam = ParseExamSettings(r.examSettings.toStdString());
    if (!exam || TestFileSha256(r.testPath) != r.testSha256)
        return false;
    bool seedRead = r.orderSeed.isEmpty();
    const std::uint64_t seed = r.orderSeed.toULongLong(&seedRead, 16);
    if (!seedRead && !r.orderSeed.isEmpty())
        return false;
    TestRun run;
    if (run.OpenTest(NativePath(r.testPath), ToCp1251(r.testFileName),
                     {exam->shuffleQuestions, exam->shuffleAnswers, seed}))
        return false;
    // The answers again, button by button, as the pupil gave them; the same file and order
    // give the same facts, or the run is not the one that was kept.
    for (const JournalAnswer& a : r.answers) {
        const int pressed = (a.shownButton != 0 ? a.shownButton : a.button) - 1;
        if (pressed < 0 || pressed > 3 ||
            run.RecordAnswer(pressed, run.questionText) != AnswerOutcome::Accepted)
            return false;
        const AnswerFact& fact = run.answerFacts.back();
        if (fact.questionNumber != a.questionNumber || fact.button != a.button ||
            fact.right != a.right)
            return false;
    }
    m_run = std::move(run);
    m_exam = exam;
    m_runId = r.id;
    m_runStarted = r.startedUtc.toOffsetFromUtc(r.startedOffset);
    m_strPupilName = r.pupilName;
    m_bRunRecorded = false;
    m_strJournalLine.clear();
    m_lastRecordId = QUuid();
    StartExamRun(left.usedMs);
    if (m_run.IsOver())
        OnExamAnswered();
    ShowExamView();
    UpdateData(false);
    return true;
}

} // namespace examora
