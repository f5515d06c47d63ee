// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's part in the tests held by the class server: "Тест с сервера" in "Начало",
// every answer sent through the journal's outbox, the mark from the server, and the teacher's
// publish and class windows.
#include "runnerdlg.h"

#include "classdlg.h"
#include "journal.h"
#include "publishdlg.h"
#include "schoolmark.h"
#include "servertask.h"
#include "servertestdlg.h"
#include "services.h"
#include "testfile.h"
#include "testfileoptions.h"
#include "textcodec.h"

#include <QDialog>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <algorithm>

namespace examora {
namespace {

const QString kNeedsServer =
    QStringLiteral("Это возможно, когда журнал результатов ведётся на сервере: выберите «На "
                   "сервере PostgreSQL» в «Дополнительно → Настройки...».");

// Waits for the server's mark without holding up the window; closes itself once it is in.
class CWaitForMarkDlg : public QDialog {
  public:
    CWaitForMarkDlg(Journal& journal, qint64 call, QWidget* parent)
        : QDialog(parent), m_journal(journal), m_call(call) {
        setWindowTitle(QStringLiteral("Оценка"));
        auto* layout = new QVBoxLayout(this);
        m_text = new QLabel(this);
        m_text->setWordWrap(true);
        layout->addWidget(m_text);
        auto* close = new QPushButton(QStringLiteral("Закрыть"), this);
        layout->addWidget(close, 0, Qt::AlignRight);
        connect(close, &QPushButton::clicked, this, &QDialog::reject);
        connect(&journal, &Journal::callSettled, this, [this](qint64 seq) {
            if (seq == m_call)
                accept();
        });
        connect(&journal, &Journal::serverStatusChanged, this, &CWaitForMarkDlg::update);
        setMinimumWidth(460);
        update();
    }

  private:
    void update() {
        // Why the server is away is the settings window's business; here only what it means.
        m_text->setText(
            m_journal.serverError().isEmpty()
                ? QStringLiteral("Ответы переданы на сервер, он выставляет оценку...")
                : QStringLiteral("Нет связи с сервером. Ответы сохранены на этом компьютере и "
                                 "будут переданы, как только сервер станет доступен; оценка "
                                 "появится здесь. Окно можно закрыть: оценку покажет кнопка "
                                 "«Результаты». Если закрыть программу, ответы будут переданы при "
                                 "следующем запуске, и оценка будет показана тогда."));
        adjustSize();
    }

    Journal& m_journal;
    qint64 m_call;
    QLabel* m_text;
};

// In front of the window while the server is asked something the next question depends on;
// the answer closes it. Closed first, the question goes on with what this computer knows.
class CServerWaitDlg : public QDialog {
  public:
    CServerWaitDlg(const QString& text, QWidget* parent) : QDialog(parent) {
        setWindowTitle(QStringLiteral("Examora"));
        auto* layout = new QVBoxLayout(this);
        auto* label = new QLabel(text, this);
        label->setWordWrap(true);
        layout->addWidget(label);
        auto* close = new QPushButton(QStringLiteral("Не ждать"), this);
        layout->addWidget(close, 0, Qt::AlignRight);
        connect(close, &QPushButton::clicked, this, &QDialog::reject);
        setMinimumWidth(460);
    }
};

// The server's mark of a run with the run's own facts: what the results dialog shows and
// nothing of the key. No answer says here whether it was right, so the record carries none,
// nor the order they were shown in; the copy the run read is gone with the run, and the server
// keeps the test.
JournalRecord serverMarkRecord(JournalRecord run, const ServerResult& result) {
    run.questionCount = result.questionCount;
    run.correctCount = result.correctCount;
    run.mark = result.mark;
    run.maxMark = result.maxMark;
    run.wrongList = result.wrongList;
    run.end = result.end;
    run.testPath.clear();
    run.testSha256.clear();
    run.answers.clear();
    run.orderSeed.clear();
    return run;
}

} // namespace

bool CRunnerDlg::OfferServerTest(const QString& pupilName) {
    if (!m_settings.useServer || !m_journal)
        return false;
    CServerTestDlg dlg(m_settings.server, window());
    if (dlg.exec() != QDialog::Accepted)
        return true;
    if (dlg.choice() == CServerTestDlg::FromFile)
        return false;
    StartServerRun(dlg.chosen(), pupilName);
    return true;
}

void CRunnerDlg::StartServerRun(const PublishedTestInfo& test, const QString& pupilName) {
    const QUuid runId = QUuid::createUuid();
    const QString pupil = pupilName.trimmed();
    const QString computer = QSysInfo::machineHostName();
    const qint64 testId = test.id;
    const QString title = test.title;
    RunServerTask(
        window(), m_settings.server,
        [this, runId, testId, pupil, computer, title,
         pupilName](ClassroomServer* server, const QString& error) -> ServerReply {
            auto run = server ? server->startRun(runId, testId, pupil, computer) : std::nullopt;
            const QString why = server ? server->lastError() : error;
            return [this, run = std::move(run), why, runId, testId, title, pupilName] {
                if (!run) {
                    ShowWarning(window(),
                                QStringLiteral("Тест «%1» с сервера не начат: %2\n\nТесты "
                                               "из файлов работают как обычно.")
                                    .arg(title, why));
                    return;
                }
                // The window's run reads its questions from a file: one without any
                // mark, in a folder of this run only.
                m_serverTestDir = std::make_unique<QTemporaryDir>();
                const QString path = m_serverTestDir->filePath(QStringLiteral("server-test.exm"));
                QString failure;
                if (!m_serverTestDir->isValid() ||
                    !WriteUnmarkedTest(path, run->questions, &failure)) {
                    ShowWarning(window(), failure.isEmpty() ? QStringLiteral("Нет временной папки "
                                                                             "для вопросов теста.")
                                                            : failure);
                    return;
                }
                OpenTestFile(path, title, pupilName,
                             ServerRun{runId, testId, title, run->examSettings, 0, false, false,
                                       run->questions});
            };
        });
}

void CRunnerDlg::SendServerAnswer() {
    if (!m_serverRun || !m_journal || m_run.answerFacts.empty())
        return;
    const AnswerFact& fact = m_run.answerFacts.back();
    // Into the local outbox first: a server away mid-run loses nothing, and the order holds.
    if (m_journal->queueCall(QString::fromLatin1(kAnswerFunction),
                             {m_serverRun->id.toString(QUuid::WithoutBraces), fact.questionNumber,
                              fact.button}) == 0) {
        ShowWarning(window(), QStringLiteral("Ответ не сохранён на этом компьютере: %1")
                                  .arg(m_journal->lastLocalError()));
        return;
    }
    // The last answer asks for the mark at once: the run is marked even if its results are
    // never looked at here.
    if (m_run.IsOver())
        QueueServerFinish();
}

bool CRunnerDlg::QueueServerFinish() {
    // Ended before its last answer (the time up, or left), the run is marked as it stands.
    const bool endedEarly = static_cast<int>(m_run.answerFacts.size()) < m_run.questionCount;
    if (m_serverRun->finishCall == 0)
        m_serverRun->finishCall = m_journal->queueCall(
            QString::fromLatin1(kFinishFunction),
            {m_serverRun->id.toString(QUuid::WithoutBraces), endedEarly}, m_serverRun->title);
    if (m_serverRun->finishCall == 0) {
        ShowWarning(window(), QStringLiteral("Запрос оценки не сохранён на этом компьютере: %1")
                                  .arg(m_journal->lastLocalError()));
        return false;
    }
    // Asked for its mark, the run is no longer one to go on with after a restart; what it was
    // stays kept for the mark's record, which may come in after this program has ended.
    if (!m_serverRun->keptForMark && !m_serverRun->recorded)
        m_serverRun->keptForMark =
            m_journal->keepForMark(RecordSoFar(RunEnd::Interrupted), m_serverRun->testId);
    return true;
}

void CRunnerDlg::ShowServerResult() {
    if (!m_journal || !QueueServerFinish())
        return;
    auto call =
        m_journal->local() ? m_journal->local()->call(m_serverRun->finishCall) : std::nullopt;
    if (call && call->state == ServerCall::State::Waiting) {
        CWaitForMarkDlg wait(*m_journal, m_serverRun->finishCall, window());
        if (wait.exec() != QDialog::Accepted)
            return;
        call = m_journal->local()->call(m_serverRun->finishCall);
    }
    const auto reply = call && call->state == ServerCall::State::Answered
                           ? ParseServerResult(call->reply)
                           : std::nullopt;
    const auto result = reply ? std::optional(AsShown(*reply)) : std::nullopt;
    if (!result) {
        // Refused, the run has no mark to record.
        if (call && call->state == ServerCall::State::Refused) {
            m_journal->local()->markShown(call->seq);
            m_journal->dropOpenRun(m_serverRun->id);
        }
        ShowWarning(window(), QStringLiteral("Сервер не выставил оценку: %1")
                                  .arg(call ? call->reply : m_journal->lastLocalError()));
        return;
    }
    m_journal->local()->markShown(m_serverRun->finishCall);
    RecordServerRun(*result);
    ShowServerMark(*result, QStringLiteral("Оценку выставил сервер, результат хранится там"));
}

ServerResult CRunnerDlg::AsShown(const ServerResult& result) const {
    if (!m_serverRun || !m_run.order.IsShuffled() || result.wrongKeys.empty())
        return result;
    // Each answer of the unmarked copy is in its wrong list, as the pupil saw the question.
    ServerResult shown = result;
    shown.wrongList.clear();
    const std::size_t given = std::min(m_run.answerFacts.size(), m_run.wrongAnswers.size());
    for (std::size_t i = 0; i < given; ++i) {
        const int number = m_run.answerFacts[i].questionNumber;
        const auto key = result.wrongKeys.find(number);
        if (key == result.wrongKeys.end() || number < 1 ||
            number > static_cast<int>(m_serverRun->questions.size()))
            continue;
        const PublishedQuestion& question =
            m_serverRun->questions[static_cast<std::size_t>(number - 1)];
        const std::array<int, 4> behind = m_run.order.AnswersOf(number - 1);
        std::vector<std::string> right;
        for (std::size_t button = 0; button < behind.size(); ++button) {
            const int answer = behind[button];
            if (std::find(key->second.begin(), key->second.end(), answer + 1) == key->second.end())
                continue;
            const std::string line = ToCp1251(question.answers[static_cast<std::size_t>(answer)]);
            right.push_back(std::string(1, CorrectMark) +
                            (m_run.order.ShufflesAnswers()
                                 ? std::to_string(button + 1) + ". " + SplitAnswerLine(line).text
                                 : line));
        }
        shown.wrongList +=
            FromCp1251(WrongListEntry(m_run.wrongAnswers[i], right)) + QStringLiteral("\r\n");
    }
    return shown;
}

void CRunnerDlg::RecordServerRun(const ServerResult& result) {
    if (!m_journal || !m_serverRun || m_serverRun->recorded)
        return;
    m_serverRun->recorded = true;
    // The server holds the run itself: this one stays here. The run kept for it goes with it.
    m_journal->record(serverMarkRecord(RecordSoFar(result.end), result), false);
    // The counter shows the server's figure now that the run is marked.
    m_run.correctCount = result.correctCount;
    UpdateData(false);
}

std::vector<std::pair<int, int>> CRunnerDlg::QueuedServerAnswers(const QUuid& run) const {
    std::vector<std::pair<int, int>> answers;
    const QString id = run.toString(QUuid::WithoutBraces);
    const auto calls = m_journal->local()
                           ? m_journal->local()->callsFor(QString::fromLatin1(kAnswerFunction), id)
                           : std::nullopt;
    for (const ServerCall& call : calls.value_or(std::vector<ServerCall>{}))
        if (call.arguments.size() == 3 && call.arguments.at(0).toString() == id)
            answers.emplace_back(call.arguments.at(1).toInt(), call.arguments.at(2).toInt());
    return answers;
}

std::vector<std::pair<int, int>>
CRunnerDlg::ServerRunAnswers(const QUuid& run,
                             const std::vector<std::pair<int, int>>& onServer) const {
    std::vector<std::pair<int, int>> answers = QueuedServerAnswers(run);
    for (const auto& answer : onServer)
        if (std::none_of(answers.begin(), answers.end(),
                         [&answer](const auto& a) { return a.first == answer.first; }))
            answers.push_back(answer);
    return answers;
}

bool CRunnerDlg::OfferServerRunLeft(const OpenRun& left) {
    const JournalRecord& r = left.record;
    const QString title = r.testFileName;
    // The server first: an answer sent ahead of its local commit, which the program's end cut
    // off, is on the server only. The run goes on with it, so the question counts it.
    struct Found {
        bool reached = false;
        std::optional<StartedRun> run;
        std::optional<std::vector<std::pair<int, int>>> answers;
        QString why = QStringLiteral("ответа сервера не дождались");
    } found;
    CServerWaitDlg wait(QStringLiteral("Тест «%1» с сервера не был завершен. Сервер сообщает, "
                                       "какие ответы он получил...")
                            .arg(title),
                        window());
    // The same run begun again: the server gives the questions of the version it is on, even
    // when the test is closed meanwhile, and counts no new attempt. A reply after the waiting
    // dialog has closed is for nobody.
    auto asking = std::make_unique<QObject>();
    RunServerTask(
        asking.get(), m_settings.server,
        [id = r.id, testId = left.serverTest, pupil = r.pupilName, computer = r.computer,
         out = &found, dlg = &wait](ClassroomServer* server, const QString& error) -> ServerReply {
            Found now;
            now.reached = server != nullptr;
            now.run = server ? server->startRun(id, testId, pupil, computer) : std::nullopt;
            now.answers = now.run ? server->runAnswers(id) : std::nullopt;
            now.why = server ? server->lastError() : error;
            return [out, dlg, now] {
                *out = now;
                dlg->accept();
            };
        });
    wait.exec();
    asking.reset();
    // Not to be had again: the server marks what it was given.
    const auto giveUp = [&](const QString& why) {
        GiveUpServerRun(left);
        ShowWarning(window(),
                    QStringLiteral("Тест «%1» с сервера нельзя продолжить%2. Данные ответы "
                                   "переданы на сервер, он выставит оценку за них.")
                        .arg(title, why.isEmpty() ? QString() : QStringLiteral(": ") + why));
    };
    const bool known = found.run && found.answers;
    if (found.reached && !known) {
        giveUp(found.why);
        return false;
    }
    const std::size_t answered =
        known ? ServerRunAnswers(r.id, *found.answers).size() : QueuedServerAnswers(r.id).size();
    if (!AskContinueRun(r, answered)) {
        GiveUpServerRun(left);
        return false;
    }
    if (!known) {
        // Offered again at "Начало" or at the next start.
        m_journal->releaseOpenRun(r.id);
        ShowWarning(window(), QStringLiteral("Тест «%1» с сервера пока нельзя продолжить: %2\n\n"
                                             "Ответы сохранены на этом компьютере; продолжить "
                                             "тест можно будет кнопкой «Начало» или при "
                                             "следующем запуске.")
                                  .arg(title, found.why));
        return true;
    }
    if (!ResumeServerRun(left, *found.run, *found.answers))
        giveUp(QString());
    return true;
}

bool CRunnerDlg::ResumeServerRun(const OpenRun& left, const StartedRun& started,
                                 const std::vector<std::pair<int, int>>& onServer) {
    const JournalRecord& r = left.record;
    std::optional<ExamSettings> exam;
    if (!r.examSettings.isEmpty()) {
        exam = ParseExamSettings(r.examSettings.toStdString());
        if (!exam)
            return false;
    }
    bool seedRead = r.orderSeed.isEmpty();
    const std::uint64_t seed = r.orderSeed.toULongLong(&seedRead, 16);
    if (!seedRead && !r.orderSeed.isEmpty())
        return false;
    auto dir = std::make_unique<QTemporaryDir>();
    const QString path = dir->filePath(QStringLiteral("server-test.exm"));
    QString failure;
    if (!dir->isValid() || !WriteUnmarkedTest(path, started.questions, &failure))
        return false;
    TestRun run;
    const bool shuffled = exam && !r.orderSeed.isEmpty();
    if (run.OpenTest(NativePath(path), ToCp1251(r.testFileName),
                     {shuffled && exam->shuffleQuestions, shuffled && exam->shuffleAnswers, seed}))
        return false;
    // Each answer pressed again on the button the same order shows it on; an answer that does
    // not fit the order means this is not the run kept.
    for (const auto& [question, button] : ServerRunAnswers(r.id, onServer)) {
        const int block = run.order.BlockAt(static_cast<int>(run.answerFacts.size()));
        const std::array<int, 4> behind = run.order.AnswersOf(block);
        const auto at = std::find(behind.begin(), behind.end(), button - 1);
        if (block != question - 1 || at == behind.end() ||
            run.RecordAnswer(static_cast<int>(at - behind.begin()), run.questionText) !=
                AnswerOutcome::Accepted)
            return false;
    }
    m_serverTestDir = std::move(dir);
    m_run = std::move(run);
    m_exam = exam;
    m_serverRun = ServerRun{r.id, left.serverTest, r.testFileName, started.examSettings,
                            0,    false,           false,          started.questions};
    // A request for the mark queued before the program ended is the one to wait for.
    if (const auto finish = m_journal->local()->callsFor(QString::fromLatin1(kFinishFunction),
                                                         r.id.toString(QUuid::WithoutBraces));
        finish && !finish->empty())
        m_serverRun->finishCall = finish->front().seq;
    m_runId = r.id;
    m_runStarted = r.startedUtc.toOffsetFromUtc(r.startedOffset);
    m_strPupilName = r.pupilName;
    m_bRunRecorded = false;
    m_strJournalLine.clear();
    m_lastRecordId = QUuid();
    if (m_exam)
        StartExamRun(left.usedMs);
    else
        KeepServerRun(left.usedMs);
    if (m_run.IsOver())
        QueueServerFinish();
    ShowExamView();
    UpdateData(false);
    return true;
}

void CRunnerDlg::GiveUpServerRun(const OpenRun& left) {
    // The server marks what it was given, the rest counted wrong; the mark is shown once it is
    // in, as for a run whose window was closed while it waited.
    const QString id = left.record.id.toString(QUuid::WithoutBraces);
    const auto queued = m_journal->local()
                            ? m_journal->local()->callsFor(QString::fromLatin1(kFinishFunction), id)
                            : std::nullopt;
    const bool asked = (queued && !queued->empty()) ||
                       m_journal->queueCall(QString::fromLatin1(kFinishFunction), {id, true},
                                            left.record.testFileName) != 0;
    if (!asked) {
        // Left as it is, to be offered again.
        m_journal->releaseOpenRun(left.record.id);
        ShowWarning(window(), QStringLiteral("Запрос оценки не сохранён на этом компьютере: %1")
                                  .arg(m_journal->lastLocalError()));
        return;
    }
    // What the run was stays kept for the mark's record.
    m_journal->keepForMark(left.record, left.serverTest);
}

void CRunnerDlg::ShowServerMark(const ServerResult& result, const QString& journalLine) {
    m_dlgResults.m_dCorrect = result.correctCount;
    m_dlgResults.m_dTotal = result.questionCount;
    m_dlgResults.m_nMaxMark = result.maxMark;
    m_dlgResults.m_strWrongList = ToCp1251(result.wrongList);
    m_dlgResults.m_nMark = result.mark;
    // The school mark by this computer's thresholds, as for a local run.
    m_dlgResults.m_nSchoolMark =
        SchoolMark(result.correctCount, result.questionCount, m_settings.marks);
    m_dlgResults.m_strJournalLine = journalLine;
    m_dlgResults.DoModal(window());
}

void CRunnerDlg::ShowEarlierServerMarks() {
    if (!m_journal || !m_journal->local())
        return;
    const auto replies = m_journal->local()->unshownReplies(QString::fromLatin1(kFinishFunction));
    for (const ServerCall& call : replies.value_or(std::vector<ServerCall>{})) {
        const auto result = call.state == ServerCall::State::Answered
                                ? ParseServerResult(call.reply)
                                : std::nullopt;
        // This run's own mark is shown by its "Результаты"; it is in the journal at once.
        if (m_serverRun && call.seq == m_serverRun->finishCall) {
            if (result)
                RecordServerRun(AsShown(*result));
            continue;
        }
        RecordEarlierServerRun(call, result);
        m_journal->local()->markShown(call.seq);
        if (result)
            ShowServerMark(*result,
                           QStringLiteral("Оценка с сервера за тест «%1»").arg(call.label));
        else
            ShowWarning(window(), QStringLiteral("Сервер не выставил оценку за тест «%1»: %2")
                                      .arg(call.label, call.reply));
    }
}

void CRunnerDlg::RecordEarlierServerRun(const ServerCall& call,
                                        const std::optional<ServerResult>& result) {
    // Recorded before it is marked shown: a program ended between the two shows it again, and
    // the record, under the run's id, is already there and stays the only one. What the run
    // was went with that record, so it is not found again.
    const QUuid id = QUuid::fromString(call.arguments.at(0).toString());
    const auto kept = m_journal->local()->openRuns();
    if (!kept)
        return;
    const auto run = std::find_if(kept->begin(), kept->end(),
                                  [&id](const OpenRun& o) { return o.record.id == id; });
    if (run == kept->end())
        return;
    if (result)
        m_journal->record(serverMarkRecord(run->record, *result), false);
    else
        m_journal->dropOpenRun(id);
}

void CRunnerDlg::ShowPublish() {
    if (!m_settings.useServer) {
        ShowWarning(window(), QStringLiteral("Опубликовать тест нельзя. ") + kNeedsServer);
        return;
    }
    const FileChoice choice = services().openFileDialog(window(), TestFileDialogOptions(false));
    if (!choice.accepted)
        return;
    QString error;
    auto test = ReadTestToPublish(choice.path, &error);
    if (!test) {
        ShowWarning(window(), error);
        return;
    }
    CPublishDlg dlg(m_settings.server, std::move(*test), window());
    dlg.exec();
}

void CRunnerDlg::ShowClassroom() {
    if (!m_settings.useServer) {
        ShowWarning(window(), QStringLiteral("Окно «Класс» недоступно. ") + kNeedsServer);
        return;
    }
    CClassDlg dlg(m_settings.server, window());
    dlg.exec();
}

} // namespace examora
