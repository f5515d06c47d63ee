// SPDX-License-Identifier: GPL-3.0-or-later
#include "runnerdlg.h"

#include "aboutdlg.h"
#include "buildsettings.h"
#include "classroomids.h"
#include "commandids.h"
#include "cp1251copy.h"
#include "dataexchange.h"
#include "examoraversion.h"
#include "exchangeflow.h"
#include "helpfile.h"
#include "journalids.h"
#include "picture.h"
#include "runnerids.h"
#include "schoolmark.h"
#include "services.h"
#include "teacherpassword.h"
#include "testfileoptions.h"
#include "textcodec.h"

#include <QDialog>
#include <QFileInfo>
#include <chrono>
#include <utility>

namespace examora {
namespace {

constexpr unsigned kAnswerField =
    cs::MultiLine | cs::ReadOnly | cs::AutoHScroll | cs::NoBorder | cs::TabStop;
// The counters and the file name: multi-line, read-only, scrolling both ways, no border.
constexpr unsigned kCounter = kAnswerField;
constexpr unsigned kButton = cs::Flat | cs::TabStop;

// The main window's layout in dialog units, with its menu. No banner lies over the logo; the
// logo shows alone.
const DialogTemplate kRunnerTemplate{
    102,
    "Examora v" EXAMORA_VERSION,
    "MS Sans Serif",
    8,
    395,
    234,
    ws::SystemMenu | ws::MinimizeBox | ws::AppWindow,
    {
        {IDOK, ControlKind::PushButton, "Выход", 183, 206, 65, 16, kButton},
        {IDC_ANSWERS, ControlKind::Edit, "", 50, 125, 331, 58, kAnswerField},
        {IDC_STATIC, ControlKind::GroupBox, "Ответы:", 10, 113, 378, 76, cs::Flat},
        {IDC_INFO, ControlKind::Edit, "", 16, 14, 346, 16,
         cs::MultiLine | cs::ReadOnly | cs::NoBorder | cs::TabStop},
        {IDC_STATIC, ControlKind::GroupBox, "Информация:", 10, 3, 378, 32, cs::Flat},
        {IDC_START, ControlKind::PushButton, "Начало", 23, 206, 66, 16, kButton},
        {IDC_CORRECT, ControlKind::Edit, "", 139, 86, 39, 12, kCounter},
        {IDC_CORRECT_FRAME, ControlKind::GroupBox, "Правильных:", 132, 77, 55, 26, cs::Flat},
        {IDC_RESULTS, ControlKind::PushButton, "Результаты", 103, 206, 65, 16, kButton},
        {IDC_STATIC, ControlKind::GroupBox, "Вопрос:", 10, 37, 378, 74, cs::Flat},
        {IDC_STATIC, ControlKind::GroupBox, "Всего:", 16, 77, 48, 26, cs::Flat},
        {IDC_TOTAL, ControlKind::Edit, "", 22, 86, 33, 12, kCounter},
        {IDC_REMAINING, ControlKind::Edit, "", 82, 86, 38, 12, kCounter},
        {IDC_STATIC, ControlKind::GroupBox, "Еще:", 75, 77, 48, 26, cs::Flat},
        {IDC_LOGO, ControlKind::Picture, ":/images/supportlogo.png", 313, 202, 59, 25, 0},
        {IDC_FILENAME, ControlKind::Edit, "", 278, 86, 97, 12, kCounter},
        {IDC_STATIC, ControlKind::GroupBox, "Текущий файл:", 271, 77, 111, 26, cs::Flat},
        {IDC_QUESTION, ControlKind::Edit, "", 19, 47, 363, 25,
         cs::MultiLine | cs::NoBorder | cs::TabStop},
        {IDC_CURRENT_ANSWER_FRAME, ControlKind::GroupBox, "Текущий ответ:", 197, 77, 63, 26,
         cs::Flat | cs::TabStop},
        {IDC_CURRENT_ANSWER, ControlKind::Edit, "", 205, 86, 43, 13, kCounter},
        {IDC_ANSWER1, ControlKind::PushButton, "1", 17, 123, 27, 14, kButton},
        {IDC_ANSWER1 + 1, ControlKind::PushButton, "2", 17, 139, 27, 14, kButton},
        {IDC_ANSWER1 + 2, ControlKind::PushButton, "3", 17, 155, 27, 14, kButton},
        {IDC_ANSWER1 + 3, ControlKind::PushButton, "4", 17, 171, 27, 14, kButton},
        {IDC_STATIC, ControlKind::GroupBox, "Управление:", 10, 193, 378, 37, cs::Flat},
    },
    {
        {"&Файл", "Открыть...", ID_FILE_OPEN},
        {"&Файл", "Выход", ID_FILE_EXIT},
        {"Дополнительно", "Создать тест", ID_BUILD_TEST},
        {"Дополнительно", "Редактировать тест", ID_EDIT_TEST},
        {"Дополнительно", "Импорт теста...", ID_IMPORT_TEST},
        {"Дополнительно", "Экспорт теста...", ID_EXPORT_TEST},
        {"Дополнительно", "Проверить тест...", ID_CHECK_TEST},
        {"Дополнительно", "Настройки...", ID_SETTINGS},
        {"Дополнительно", "Журнал результатов...", ID_JOURNAL},
        {"Дополнительно", "Опубликовать тест...", ID_PUBLISH_TEST},
        {"Дополнительно", "Класс...", ID_CLASSROOM},
        {"&?", "Помощь", ID_HELP_CONTENTS},
        {"&?", "Поддержка...", ID_SUPPORT},
        {"&?", "О программе...", ID_APP_ABOUT},
    },
};

} // namespace

CRunnerDlg::CRunnerDlg() : Dialog(kRunnerTemplate) {
    m_hIcon.addPixmap(ReadPicture(QStringLiteral(":/images/icon32.png")));
    m_hIcon.addPixmap(ReadPicture(QStringLiteral(":/images/icon16.png")));
    m_clock = [] {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    };
    m_clockTimer.setInterval(250);
    m_strHiddenCounter = ToCp1251(QStringLiteral("—"));
    QObject::connect(&m_clockTimer, &QTimer::timeout, [this] { OnClockTick(); });

    // The teacher's commands would show a test's marked answers or change the rules: none of
    // them while an exam goes on.
    auto notInExam = [this](std::function<void()> command) {
        return [this, command = std::move(command)] {
            if (ExamRunGoesOn())
                ShowWarning(window(), QStringLiteral("Во время теста это недоступно."));
            else
                command();
        };
    };
    OnCommand(IDC_START, [this] { OnOpenFile(); });
    OnCommand(ID_FILE_OPEN, [this] { OnOpenFile(); });
    for (int i = 0; i < 4; ++i)
        OnCommand(IDC_ANSWER1 + i, [this, i] { OnAnswer(i); });
    OnCommand(IDC_RESULTS, [this] { OnResults(); });
    OnCommand(ID_FILE_EXIT, [this] { OnOK(); });
    OnCommand(ID_BUILD_TEST, notInExam([this] { ShowBuilder(); }));
    OnCommand(ID_EDIT_TEST, notInExam([this] { ShowEditor(); }));
    OnCommand(ID_IMPORT_TEST, notInExam([this] { ImportTestFile(window()); }));
    OnCommand(ID_EXPORT_TEST, notInExam([this] { ExportTestFile(window()); }));
    OnCommand(ID_CHECK_TEST, notInExam([this] {
                  CheckTestFile(window(), [this](const FileChoice& file, int question) {
                      m_dlgEditor.Reset();
                      m_dlgEditor.OpenAt(file, question);
                      m_dlgEditor.DoModal(window());
                  });
              }));
    OnCommand(ID_HELP_CONTENTS, [this] { OnHelp(); });
    OnCommand(ID_SUPPORT, [this] { ShowSupport(); });
    OnCommand(ID_APP_ABOUT, [this] { ShowAbout(); });
    // With a teacher's password set, the settings, the journal (and with it the deleting of
    // records), publishing (it reads a test's key) and the class window (the pupils' marks)
    // open only with it.
    auto teacherOnly = [this, notInExam](std::function<void()> command) {
        return notInExam([this, command = std::move(command)] {
            if (AskTeacherPassword(window(), m_settings.teacherPasswordHash))
                command();
        });
    };
    OnCommand(ID_SETTINGS, teacherOnly([this] { ShowSettings(); }));
    OnCommand(ID_JOURNAL, teacherOnly([this] { ShowJournal(); }));
    OnCommand(ID_PUBLISH_TEST, teacherOnly([this] { ShowPublish(); }));
    OnCommand(ID_CLASSROOM, teacherOnly([this] { ShowClassroom(); }));
}

void CRunnerDlg::DoDataExchange(DataExchange& dx) {
    dx.control(IDOK, m_btnExit);
    dx.control(IDC_RESULTS, m_btnResults);
    dx.control(IDC_START, m_btnStart);
    dx.text(IDC_ANSWERS, m_run.answersText);
    dx.text(IDC_INFO, m_run.infoText);
    // A server run's copy has no right answers to count: the server's figure shows once it has
    // marked the run.
    const bool going = !m_run.testPath.empty() && !m_run.IsOver();
    if ((m_serverRun && !m_serverRun->recorded) || (going && m_exam && m_exam->hideCounters))
        dx.text(IDC_CORRECT, m_strHiddenCounter);
    else
        dx.text(IDC_CORRECT, m_run.correctCount);
    dx.text(IDC_TOTAL, m_run.questionCount);
    dx.text(IDC_REMAINING, m_run.remainingCount);
    dx.text(IDC_FILENAME, m_run.testFileName);
    if (m_exam && m_exam->timeLimitMinutes > 0)
        dx.text(IDC_CURRENT_ANSWER, m_strTimeLeft);
    else
        dx.text(IDC_CURRENT_ANSWER, m_nCurrentAnswer);
    dx.text(IDC_QUESTION, m_run.questionText);
}

bool CRunnerDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    AppendSystemMenuItem(QStringLiteral("&About Pollivex..."), IDM_ABOUTBOX);
    SetIcon(m_hIcon);
    m_btnStart.SetTooltipText(QStringLiteral("Начало"));
    m_btnResults.SetTooltipText(QStringLiteral("Просмотр результата"));
    m_btnExit.SetTooltipText(QStringLiteral("Выход"));
    if (m_run.questionText.empty()) {
        ShowPrompts();
        UpdateData(false);
    }
    if (!m_strStartupTest.isEmpty() || m_journal) {
        // Queued, so that the window is on screen before the test or its file error.
        const QString path = std::exchange(m_strStartupTest, QString());
        QMetaObject::invokeMethod(
            window(),
            [this, path] {
                // A run a crash cut short comes first; going on with it takes the place of the
                // test named.
                if (m_journal && OfferLeftOverRun())
                    return;
                // As with "Начало": the pupil's name first, when the settings ask for it.
                QString pupilName;
                if (!path.isEmpty() && AskPupilName(pupilName))
                    OpenTestFile(path, QFileInfo(path).fileName(), pupilName);
            },
            Qt::QueuedConnection);
    }
    // A mark that came in for a run of an earlier start, once the window is up.
    QMetaObject::invokeMethod(
        window(), [this] { ShowEarlierServerMarks(); }, Qt::QueuedConnection);
    // The focus goes to the first tab stop, "Выход".
    return true;
}

void CRunnerDlg::ShowPrompts() {
    m_run.infoText = ToCp1251(QStringLiteral("Для начала работы программы загрузите файл тестов!"));
    for (int i = 0; i < 4; ++i)
        m_run.answersText += ToCp1251(QStringLiteral("Откройте файл тестов")) + "\r\n\r\n";
}

void CRunnerDlg::OnSysCommand(unsigned command) {
    if ((command & 0xFFF0) == IDM_ABOUTBOX)
        ShowAbout();
    else
        Dialog::OnSysCommand(command);
}

void CRunnerDlg::OnOpenFile() {
    if (ExamRunGoesOn() && !AskLeaveExamRun(QStringLiteral("Тест не завершен. Начать новый тест?")))
        return;
    // A run that could not be taken up at the start (its server away then) is offered again.
    if (m_journal && OfferLeftOverRun())
        return;
    QString pupilName;
    if (!AskPupilName(pupilName))
        return;
    // A new pupil sees nothing of the one before.
    if (m_settings.askPupilName && ExamInForce())
        ForgetRun();
    if (OfferServerTest(pupilName))
        return;
    const FileChoice choice = services().openFileDialog(window(), TestFileDialogOptions(false));
    if (!choice.accepted)
        return;
    OpenTestFile(choice.path, choice.fileName, pupilName);
}

void CRunnerDlg::OpenTestFile(const QString& path, const QString& fileName,
                              const QString& pupilName, std::optional<ServerRun> serverRun) {
    FileChoice file;
    file.accepted = true;
    file.path = path;
    file.fileName = fileName;
    if (!OfferCp1251Copy(window(), file))
        return;
    // A server test brings the rules it was published with; its answers go to the server in the
    // test's own numbering, whatever order this run shows.
    std::optional<ExamSettings> exam;
    if (serverRun ? !ServerExamSettings(serverRun->examSettings, exam)
                  : !ExamSettingsFor(file.path, exam)) {
        if (ExamInForce())
            ForgetRun();
        return;
    }
    ShuffleRule shuffle;
    if (exam)
        shuffle = {exam->shuffleQuestions, exam->shuffleAnswers, NewRunSeed()};
    if (auto error = m_run.OpenTest(NativePath(file.path), ToCp1251(file.fileName), shuffle)) {
        services().fileError(window(), *error);
        if (ExamInForce() || exam)
            ForgetRun();
        return;
    }
    m_serverRun = std::move(serverRun);
    StartJournalRun(pupilName);
    m_exam = exam;
    if (m_exam) {
        m_runId = m_serverRun ? m_serverRun->id : NewRecordId();
        StartExamRun(0);
    } else if (m_serverRun) {
        m_runId = m_serverRun->id;
        KeepServerRun(0);
    }
    ShowExamView();
    UpdateData(false);
}

void CRunnerDlg::OnAnswer(int choice) {
    // What the user typed into the question field is the question the answer is recorded for.
    if (!m_run.testPath.empty())
        UpdateData(true);
    const std::string shown = m_run.questionText;
    FileError error;
    switch (m_run.RecordAnswer(choice, shown, &error)) {
    case AnswerOutcome::Accepted:
        SendServerAnswer();
        if (m_exam)
            OnExamAnswered();
        else if (m_serverRun && !m_run.IsOver())
            KeepExamRun();
        UpdateData(false);
        break;
    case AnswerOutcome::NoTest:
        ShowWarning(window(), QStringLiteral("Откройте файл тестов!"));
        break;
    case AnswerOutcome::TestOver:
        ShowWarning(window(), QStringLiteral("Тест завершен! Просмотрите Ваш результат!"));
        break;
    case AnswerOutcome::FileError:
        services().fileError(window(), error);
        break;
    }
}

void CRunnerDlg::OnResults() {
    const std::optional<RunResult> result = m_run.MakeResult();
    if (!result) {
        ShowWarning(window(), QStringLiteral("Вы должны ответить на все вопросы!"));
        return;
    }
    // The key is on the server: so is the mark.
    if (m_serverRun) {
        ShowServerResult();
        return;
    }
    m_dlgResults.m_dCorrect = result->correctCount;
    m_dlgResults.m_dTotal = result->questionCount;
    m_dlgResults.m_nMaxMark = result->maxMark;
    m_dlgResults.m_strWrongList = result->wrongListText;
    if (m_exam && !m_exam->showWrongList)
        m_dlgResults.m_strWrongList =
            ToCp1251(QStringLiteral("Ошибки в этом тесте не показываются.")) + "\r\n";
    m_dlgResults.m_nMark = result->mark;
    m_dlgResults.m_nSchoolMark =
        SchoolMark(result->correctCount, result->questionCount, m_settings.marks);
    RecordRun(*result);
    m_dlgResults.DoModal(window());
}

void CRunnerDlg::OnHelp() {
    OpenHelpFile(QString::fromLatin1(kHelpFileName));
}

// The member dialogs start empty at every showing; what they close with is not used.
void CRunnerDlg::ShowBuilder() {
    m_dlgBuilder.Reset();
    m_dlgBuilder.DoModal(window());
}

void CRunnerDlg::ShowEditor() {
    m_dlgEditor.Reset();
    m_dlgEditor.DoModal(window());
}

void CRunnerDlg::ShowSupport() {
    m_dlgSupport.SetAddress(build::kSupportMailAddress);
    m_dlgSupport.DoModal(window());
}

void CRunnerDlg::ShowAbout() {
    ShowAboutDialog(window());
}

} // namespace examora
