// SPDX-License-Identifier: GPL-3.0-or-later
#include "journaldlg.h"

#include "atomicfile.h"
#include "dialogunits.h"
#include "examsettings.h"
#include "helpfile.h"
#include "itemanalysisview.h"
#include "journalstore.h"
#include "printsheets.h"
#include "reportcsv.h"
#include "reporttable.h"
#include "services.h"
#include "summaryview.h"
#include "versionquestions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <set>

namespace examora {
namespace {

// Rows read at a time: a screenful and some, so scrolling rarely waits for the next.
constexpr int kPageRows = 200;
constexpr int kTypingPauseMs = 300;
const QString kAllTests = QStringLiteral("Все тесты");

QString localTime(const QDateTime& utc, int offset) {
    return utc.addSecs(offset).toUTC().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
}

// How an exam run went: its rules and how it ended; nothing for a run outside exam mode.
QString examText(const JournalRecord& r) {
    QString t;
    if (!r.examSettings.isEmpty()) {
        QStringList rules;
        if (const auto exam = ParseExamSettings(r.examSettings.toStdString())) {
            if (exam->shuffleQuestions)
                rules << QStringLiteral("вопросы перемешаны");
            if (exam->shuffleAnswers)
                rules << QStringLiteral("ответы перемешаны");
            if (exam->hideCounters)
                rules << QStringLiteral("счётчик скрыт");
            if (exam->timeLimitMinutes > 0)
                rules << QStringLiteral("время %1 мин.").arg(exam->timeLimitMinutes);
            if (!exam->showWrongList)
                rules << QStringLiteral("список ошибок не показан");
        }
        t += QStringLiteral("Экзамен: %1\n")
                 .arg(rules.isEmpty() ? QStringLiteral("без особых правил")
                                      : rules.join(QStringLiteral(", ")));
    }
    const int unanswered = r.questionCount - static_cast<int>(r.answers.size());
    const QString left = QStringLiteral("; без ответа вопросов: %1 (считаются неверными)")
                             .arg(std::max(0, unanswered));
    switch (r.end) {
    case RunEnd::Finished:
        break;
    case RunEnd::Stopped:
        t += QStringLiteral("Тест не завершен: ученик вышел из теста") + left + QLatin1Char('\n');
        break;
    case RunEnd::TimeUp:
        t += QStringLiteral("Тест не завершен: время вышло") + left + QLatin1Char('\n');
        break;
    case RunEnd::Interrupted:
        t += QStringLiteral("Тест не завершен: программа была прервана") + left + QLatin1Char('\n');
        break;
    }
    return t;
}

QString detailsText(const JournalRecord& r, const MarkThresholds& thresholds) {
    QString t;
    t += QStringLiteral("Ученик: %1\n")
             .arg(r.pupilName.isEmpty() ? QStringLiteral("—") : r.pupilName);
    t += QStringLiteral("Логин: %1, компьютер: %2\n").arg(r.login, r.computer);
    t += QStringLiteral("Тест: %1\nФайл: %2\nSHA-256: %3\n")
             .arg(r.testFileName, r.testPath, r.testSha256);
    t += QStringLiteral("Начало: %1, конец: %2\n")
             .arg(localTime(r.startedUtc, r.startedOffset),
                  localTime(r.finishedUtc, r.finishedOffset));
    t += QStringLiteral("Правильных ответов: %1 из %2, балл: %3 из %4, оценка: %5\n")
             .arg(r.correctCount)
             .arg(r.questionCount)
             .arg(r.mark)
             .arg(r.maxMark)
             .arg(SchoolMark(r.correctCount, r.questionCount, thresholds));
    t += QStringLiteral("Версия программы: %1\n").arg(r.programVersion);
    t += examText(r);
    t += QStringLiteral("\nОтветы (вопрос: нажатая кнопка):\n");
    for (const JournalAnswer& a : r.answers) {
        t += QStringLiteral("  %1: %2 — %3")
                 .arg(a.questionNumber)
                 .arg(a.button)
                 .arg(a.right ? QStringLiteral("верно") : QStringLiteral("неверно"));
        // In a shuffled run the numbers are the test file's; the pupil saw them elsewhere.
        if (a.shownNumber != 0)
            t += QStringLiteral(" (показан %1-м, кнопка %2)").arg(a.shownNumber).arg(a.shownButton);
        t += QLatin1Char('\n');
    }
    t += QStringLiteral("\nВы ответили неправильно:\n");
    QString wrong = r.wrongList;
    wrong.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t += wrong;
    return t;
}

} // namespace

CJournalDlg::CJournalDlg(JournalReader::Opener open, const QString& where,
                         const MarkThresholds& thresholds, QWidget* parent)
    : QDialog(parent), m_thresholds(thresholds),
      m_reader(std::make_unique<JournalReader>(std::move(open))) {
    m_model.setSchoolMarkRule(
        [thresholds](const JournalRecord& r) { return SchoolMarkOf(r, thresholds); });
    // The same face and size as the program's other dialogs.
    setFont(DialogFont("MS Sans Serif", 8));
    setWindowTitle(QStringLiteral("Examora ::: Журнал результатов (%1)").arg(where));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    auto* layout = new QVBoxLayout(this);

    auto* filters = new QHBoxLayout;
    m_test = new QComboBox(this);
    m_test->setMinimumContentsLength(18);
    m_period = new QCheckBox(QStringLiteral("С"), this);
    m_from = new QDateEdit(QDate::currentDate(), this);
    m_to = new QDateEdit(QDate::currentDate(), this);
    for (QDateEdit* d : {m_from, m_to}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    }
    m_name = new QLineEdit(this);
    m_name->setPlaceholderText(QStringLiteral("часть имени или логина"));
    m_name->setClearButtonEnabled(true);
    filters->addWidget(new QLabel(QStringLiteral("Тест:"), this));
    filters->addWidget(m_test, 2);
    filters->addSpacing(8);
    filters->addWidget(m_period);
    filters->addWidget(m_from);
    filters->addWidget(new QLabel(QStringLiteral("по"), this));
    filters->addWidget(m_to);
    filters->addSpacing(8);
    filters->addWidget(new QLabel(QStringLiteral("Ученик:"), this));
    filters->addWidget(m_name, 2);
    layout->addLayout(filters);

    m_tabs = new QTabWidget(this);
    auto* splitter = new QSplitter(Qt::Vertical, m_tabs);
    m_table = new QTableView(splitter);
    m_table->setModel(&m_model);
    SetupReportTable(m_table);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The newest first, as the store lists them, until the teacher chooses a column.
    m_table->sortByColumn(JournalModel::DateColumn, Qt::DescendingOrder);
    m_details = new QPlainTextEdit(splitter);
    m_details->setReadOnly(true);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    m_tabs->addTab(splitter, QStringLiteral("Записи"));

    m_analysis = new ItemAnalysisView(m_tabs);
    m_tabs->addTab(m_analysis, QStringLiteral("Анализ вопросов"));
    m_summary = new SummaryView(thresholds, m_tabs);
    m_tabs->addTab(m_summary, QStringLiteral("Сводка"));
    layout->addWidget(m_tabs, 1);

    auto* bottom = new QHBoxLayout;
    m_status = new QLabel(this);
    m_status->setWordWrap(true);
    m_export = new QPushButton(QStringLiteral("Экспорт в CSV..."), this);
    m_delete = new QPushButton(QStringLiteral("Удалить..."), this);
    m_print = new QPushButton(QStringLiteral("Печать..."), this);
    m_pdf = new QPushButton(QStringLiteral("В PDF..."), this);
    for (QPushButton* b : {m_print, m_pdf})
        b->setToolTip(QStringLiteral("Лист выбранной записи; на других вкладках — анализ "
                                     "вопросов или сводку"));
    auto* refresh = new QPushButton(QStringLiteral("Обновить"), this);
    auto* close = new QPushButton(QStringLiteral("Закрыть"), this);
    bottom->addWidget(m_status, 1);
    for (QPushButton* b : {refresh, m_export, m_print, m_pdf, m_delete, close})
        bottom->addWidget(b);
    // Enter closes, as in the program's other dialogs; it never starts an export.
    for (QPushButton* b : {refresh, m_export, m_print, m_pdf, m_delete})
        b->setAutoDefault(false);
    close->setDefault(true);
    layout->addLayout(bottom);

    // Names for screen readers where no label stands right beside the control.
    m_test->setAccessibleName(QStringLiteral("Тест"));
    m_period->setAccessibleName(QStringLiteral("Только за период"));
    m_from->setAccessibleName(QStringLiteral("Период: с"));
    m_to->setAccessibleName(QStringLiteral("Период: по"));
    m_name->setAccessibleName(QStringLiteral("Ученик"));
    m_table->setAccessibleName(QStringLiteral("Записи журнала"));
    m_details->setAccessibleName(QStringLiteral("Запись подробно"));

    connect(m_test, &QComboBox::currentIndexChanged, this, &CJournalDlg::applyFilter);
    connect(m_period, &QCheckBox::toggled, this, &CJournalDlg::applyFilter);
    connect(m_from, &QDateEdit::dateChanged, this, &CJournalDlg::applyFilter);
    connect(m_to, &QDateEdit::dateChanged, this, &CJournalDlg::applyFilter);
    // A name is read once the typing pauses: each reading of a large journal takes a while.
    m_nameTyping = new QTimer(this);
    m_nameTyping->setSingleShot(true);
    m_nameTyping->setInterval(kTypingPauseMs);
    connect(m_name, &QLineEdit::textChanged, m_nameTyping, qOverload<>(&QTimer::start));
    connect(m_nameTyping, &QTimer::timeout, this, &CJournalDlg::applyFilter);
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &CJournalDlg::showDetails);
    connect(&m_model, &QAbstractItemModel::modelReset, this, &CJournalDlg::showDetails);
    connect(m_analysis, &ItemAnalysisView::versionChanged, this, &CJournalDlg::updateAnalysis);
    connect(&m_model, &JournalModel::moreWanted, this, &CJournalDlg::nextPage);
    connect(&m_model, &JournalModel::orderWanted, this, &CJournalDlg::query);
    connect(m_tabs, &QTabWidget::currentChanged, this, &CJournalDlg::readReports);
    connect(m_export, &QPushButton::clicked, this, &CJournalDlg::exportCsv);
    connect(m_delete, &QPushButton::clicked, this, &CJournalDlg::deleteChosen);
    connect(m_print, &QPushButton::clicked, this, &CJournalDlg::printInFront);
    connect(m_pdf, &QPushButton::clicked, this, &CJournalDlg::pdfInFront);
    connect(refresh, &QPushButton::clicked, this, &CJournalDlg::reload);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    // The page of the tab in front.
    BindHelpKey(this, [this] {
        return m_tabs->currentWidget() == m_analysis ? QStringLiteral("help_analysis.html")
                                                     : QStringLiteral("help_journal.html");
    });
    resize(900, 600);
    reload();
}

CJournalDlg::~CJournalDlg() {
    // No answer may arrive for a window that is going.
    m_reader.reset();
}

void CJournalDlg::ask(JournalReader::Job job) {
    ++m_pending;
    // The answer runs here, and only while the window is there: the reader drops it otherwise.
    m_reader->post([this, job = std::move(job)](JournalStore* store, const JournalError& error) {
        JournalReader::Done done = job(store, error);
        return JournalReader::Done([this, done = std::move(done)] {
            if (done)
                done();
            if (--m_pending == 0)
                emit idle();
        });
    });
}

bool CJournalDlg::isBusy() const {
    return m_pending > 0 || m_nameTyping->isActive();
}

void CJournalDlg::reload() {
    m_namesWanted = true;
    query();
}

void CJournalDlg::applyFilter() {
    JournalFilter f;
    if (m_test->currentIndex() > 0)
        f.testFileName = m_test->currentText();
    m_from->setEnabled(m_period->isChecked());
    m_to->setEnabled(m_period->isChecked());
    if (m_period->isChecked()) {
        f.from = m_from->date();
        f.to = m_to->date();
    }
    f.nameText = m_name->text().trimmed();
    m_filter = f;
    query();
}

void CJournalDlg::failed(const JournalError& error) {
    // Said in the window, not in a box: the teacher may look again with "Обновить".
    m_readError = QStringLiteral("Журнал не читается: ") + error.message;
    m_status->setToolTip(error.details.isEmpty() ? QString()
                                                 : QStringLiteral("Подробнее: ") + error.details);
    updateStatus();
}

void CJournalDlg::query() {
    // The rows chosen stay chosen where the new reading's first page holds them: after a sort a
    // deletion still takes what the teacher chose.
    std::set<QUuid> chosen;
    for (const QModelIndex& index : m_table->selectionModel()->selectedRows())
        chosen.insert(m_model.recordAt(index.row()).id);
    const int generation = m_model.generation() + 1;
    m_model.restart(generation);
    m_latest->store(generation);
    const std::shared_ptr<std::atomic<int>> latest = m_latest;
    m_matching = -1;
    m_status->setText(QStringLiteral("Чтение журнала..."));
    const JournalFilter filter = m_filter;
    const JournalOrder order = m_model.order();
    // The first page comes first: the window shows it before anything is counted.
    ask([this, filter, order, generation, latest,
         chosen](JournalStore* store, const JournalError& openError) -> JournalReader::Done {
        if (latest->load() != generation)
            return {}; // a newer filter is already waiting behind this one
        auto rows = store ? store->page(filter, std::nullopt, kPageRows, order) : std::nullopt;
        const JournalError error = store ? store->lastFailure() : openError;
        return [this, generation, chosen, rows = std::move(rows), error]() mutable {
            if (generation != m_model.generation())
                return; // another filter meanwhile
            if (!rows)
                return failed(error);
            m_readError.clear();
            m_status->setToolTip(QString());
            const bool found = !rows->empty();
            m_model.append(generation, std::move(*rows), kPageRows);
            if (found)
                m_table->resizeColumnsToContents();
            QItemSelection again;
            for (int row = 0; row < m_model.rowCount() && !chosen.empty(); ++row)
                if (chosen.count(m_model.recordAt(row).id))
                    again.select(m_model.index(row, 0),
                                 m_model.index(row, JournalModel::ColumnCount - 1));
            if (!again.isEmpty())
                m_table->selectionModel()->select(again, QItemSelectionModel::ClearAndSelect);
            updateStatus();
        };
    });
    const bool names = std::exchange(m_namesWanted, false);
    ask([this, filter, generation, names, latest](JournalStore* store,
                                                  const JournalError&) -> JournalReader::Done {
        const bool current = latest->load() == generation;
        if (!store || (!current && !names))
            return {};
        const auto matching = current ? store->count(filter) : std::nullopt;
        const auto total = !current                    ? std::nullopt
                           : filter == JournalFilter{} ? matching
                                                       : store->count({});
        const auto testNames = names ? store->testNames() : std::nullopt;
        return [this, generation, matching, total, testNames] {
            if (testNames)
                showTestNames(*testNames);
            if (generation != m_model.generation())
                return;
            m_matching = matching.value_or(-1);
            m_total = total.value_or(m_total);
            updateStatus();
        };
    });
    readReports();
}

void CJournalDlg::readReports() {
    const int generation = m_model.generation();
    if (m_tabs->currentWidget() != m_analysis && m_tabs->currentWidget() != m_summary)
        return;
    if (m_reportsOf == generation)
        return;
    // What the pages show stays until the new records are in: a chosen pupil or version stays
    // chosen through a filter.
    m_reportsOf = generation;
    const JournalFilter filter = m_filter;
    const std::shared_ptr<std::atomic<int>> latest = m_latest;
    ask([this, filter, generation, latest](JournalStore* store,
                                           const JournalError& openError) -> JournalReader::Done {
        if (latest->load() != generation)
            return {};
        auto rows = store ? store->list(filter) : std::nullopt;
        const JournalError error = store ? store->lastFailure() : openError;
        return [this, generation, rows = std::move(rows), error]() mutable {
            if (generation != m_reportsOf)
                return;
            if (!rows) {
                m_reportsOf = 0; // asked again when the page comes to the front again
                return failed(error);
            }
            m_reports = std::move(*rows);
            std::vector<const JournalRecord*> shown;
            shown.reserve(m_reports.size());
            for (const JournalRecord& r : m_reports)
                shown.push_back(&r);
            m_summary->setRecords(shown);
            // The versions change with the filters; the page then asks for its analysis again.
            m_analysis->setVersions(TestVersions(shown));
        };
    });
}

void CJournalDlg::showTestNames(const QStringList& names) {
    const QString chosen = m_test->currentText();
    const QSignalBlocker block(m_test);
    m_test->clear();
    m_test->addItem(kAllTests);
    m_test->addItems(names);
    const int at = m_test->findText(chosen);
    m_test->setCurrentIndex(at > 0 ? at : 0);
}

void CJournalDlg::nextPage() {
    const int generation = m_model.generation();
    const auto after = m_model.nextKey();
    const JournalFilter filter = m_filter;
    const JournalOrder order = m_model.order();
    ask([this, filter, order, generation,
         after](JournalStore* store, const JournalError& openError) -> JournalReader::Done {
        auto rows = store ? store->page(filter, after, kPageRows, order) : std::nullopt;
        const JournalError error = store ? store->lastFailure() : openError;
        return [this, generation, rows = std::move(rows), error]() mutable {
            if (generation != m_model.generation())
                return;
            if (!rows)
                return failed(error);
            m_model.append(generation, std::move(*rows), kPageRows);
        };
    });
}

void CJournalDlg::updateStatus() {
    QString status = m_readError;
    if (status.isEmpty())
        status = m_matching < 0
                     ? QStringLiteral("Показано записей: %1...").arg(m_model.rowCount())
                     : QStringLiteral("Показано записей: %1 из %2").arg(m_matching).arg(m_total);
    if (!m_note.isEmpty())
        status += QStringLiteral(". ") + m_note;
    m_status->setText(status);
}

void CJournalDlg::setNote(const QString& note) {
    m_note = note;
    updateStatus();
}

void CJournalDlg::showDetails() {
    const QModelIndexList rows = m_table->selectionModel()->selectedRows();
    m_shownRecord.reset();
    if (rows.size() != 1) {
        m_shownDetails = QUuid();
        m_details->clear();
        return;
    }
    const QUuid id = m_model.recordAt(rows.front().row()).id;
    m_shownDetails = id;
    ask([this, id, thresholds = m_thresholds](
            JournalStore* store, const JournalError& openError) -> JournalReader::Done {
        auto record = store ? store->details(id) : std::nullopt;
        const JournalError& error = store ? store->lastFailure() : openError;
        const QString text = record ? detailsText(*record, thresholds)
                                    : QStringLiteral("Запись не читается: %1\n\nПодробнее: %2")
                                          .arg(error.message, error.details);
        return [this, id, text, record = std::move(record)] {
            // Another row may have been chosen meanwhile.
            if (id != m_shownDetails)
                return;
            m_details->setPlainText(text);
            m_shownRecord = record;
        };
    });
}

void CJournalDlg::exportCsv() {
    FileDialogOptions options;
    options.filter = QStringLiteral(" CSV Files (*.csv) |*.csv||");
    options.defaultExtension = QStringLiteral("csv");
    options.confirmOverwrite = true;
    const FileChoice choice = services().saveFileDialog(this, options);
    if (!choice.accepted)
        return;
    // Every row the filter lets through, not only those read so far: read on the reader's
    // thread, written here.
    const JournalFilter filter = m_filter;
    const JournalOrder order = m_model.order();
    const QString path = choice.path;
    ask([this, filter, order, path](JournalStore* store,
                                    const JournalError& openError) -> JournalReader::Done {
        auto rows = store ? store->list(filter, order) : std::nullopt;
        const JournalError error = store ? store->lastFailure() : openError;
        return [this, error, path, rows = std::move(rows)] {
            if (!rows) {
                ShowWarning(this, QStringLiteral("Журнал не выгружен: %1").arg(error.message),
                            error.details);
                return;
            }
            std::vector<const JournalRecord*> shown;
            shown.reserve(rows->size());
            for (const JournalRecord& r : *rows)
                shown.push_back(&r);
            if (auto failure = WriteFileAtomically(NativePath(path),
                                                   JournalCsv(shown, m_thresholds).toStdString()))
                services().fileError(this, *failure);
        };
    });
}

QString CJournalDlg::selectionText() const {
    const JournalFilter& f = m_filter;
    QStringList parts;
    parts << (f.testFileName.isEmpty() ? QStringLiteral("все тесты")
                                       : QStringLiteral("тест %1").arg(f.testFileName));
    if (f.from.isValid())
        parts << QStringLiteral("с %1 по %2")
                     .arg(f.from.toString(QStringLiteral("dd.MM.yyyy")),
                          f.to.toString(QStringLiteral("dd.MM.yyyy")));
    if (!f.nameText.isEmpty())
        parts << QStringLiteral("ученик: «%1»").arg(f.nameText);
    return QStringLiteral("Отбор: ") + parts.join(QStringLiteral("; "));
}

QString CJournalDlg::sheetInFront(QString* title) {
    if (m_tabs->currentWidget() == m_analysis) {
        if (!m_analysis->hasAnalysis() || !m_analysis->currentVersion()) {
            ShowWarning(this, QStringLiteral("Анализа для печати нет: среди отобранных записей "
                                             "нет ни одной версии теста!"));
            return {};
        }
        *title = QStringLiteral("Анализ вопросов");
        return ItemAnalysisHtml(m_analysis->analysedVersion(), m_analysis->analysis(),
                                selectionText());
    }
    if (m_tabs->currentWidget() == m_summary) {
        if (m_summary->summary().records == 0) {
            ShowWarning(this, QStringLiteral("В сводке нет ни одной записи!"));
            return {};
        }
        *title = QStringLiteral("Сводка результатов");
        return ClassSummaryHtml(m_summary->summary(), m_thresholds, selectionText());
    }
    if (!m_shownRecord) {
        ShowWarning(this, QStringLiteral("Выберите одну запись на вкладке «Записи», чтобы "
                                         "напечатать лист ученика, или откройте вкладку "
                                         "«Сводка»!"));
        return {};
    }
    *title = QStringLiteral("Результат: %1").arg(PupilOf(*m_shownRecord));
    return PupilSheetHtml(*m_shownRecord, m_thresholds);
}

void CJournalDlg::printInFront() {
    QString title;
    const QString html = sheetInFront(&title);
    if (html.isEmpty())
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(title);
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("Печать: %1").arg(title));
    if (dialog.exec() == QDialog::Accepted)
        PrintSheet(printer, html, font());
}

void CJournalDlg::pdfInFront() {
    QString title;
    const QString html = sheetInFront(&title);
    if (html.isEmpty())
        return;
    SaveReportAs(this, QStringLiteral(" PDF Files (*.pdf) |*.pdf||"), QStringLiteral("pdf"),
                 [&] { return SheetPdf(html, font(), title); });
}

void CJournalDlg::deleteChosen() {
    std::set<int> rows;
    for (const QModelIndex& index : m_table->selectionModel()->selectedRows())
        rows.insert(index.row());
    if (rows.empty()) {
        ShowWarning(this, QStringLiteral("Выберите записи, которые нужно удалить!"));
        return;
    }
    if (!AskYesNo(this,
                  QStringLiteral("Удалить выбранные записи (%1) из журнала?").arg(rows.size()),
                  QStringLiteral("УДАЛЕНИЕ!")))
        return;
    std::vector<QUuid> ids;
    ids.reserve(rows.size());
    for (int row : rows)
        ids.push_back(m_model.recordAt(row).id);
    ask([this, ids](JournalStore* store, const JournalError& openError) -> JournalReader::Done {
        const bool removed = store && store->remove(ids);
        const JournalError error = store ? store->lastFailure() : openError;
        return [this, removed, error] {
            if (!removed)
                ShowWarning(this, QStringLiteral("Записи не удалены: %1").arg(error.message),
                            error.details);
            reload();
        };
    });
}

void CJournalDlg::updateAnalysis() {
    const TestVersion* chosen = m_analysis->currentVersion();
    const int asked = ++m_analysisAsked;
    if (!chosen)
        return;
    m_analysis->showBusy();
    const TestVersion version = *chosen;
    ask([this, version, asked](JournalStore* store,
                               const JournalError& openError) -> JournalReader::Done {
        auto runs = store ? store->versionAnswers(version.sha256) : std::nullopt;
        const JournalError error = store ? store->lastFailure() : openError;
        // The file is read here too: a test on a slow network folder never holds the window.
        auto questions = runs ? QuestionsOfVersion(version.testPath, version.sha256)
                              : std::vector<ItemQuestion>();
        return [this, version, asked, runs = std::move(runs), error,
                questions = std::move(questions)] {
            if (asked != m_analysisAsked)
                return; // the filters or the version changed meanwhile: a newer one is asked
            if (!runs) {
                m_analysis->showError(error.message);
                return;
            }
            QHash<QUuid, const std::vector<JournalAnswer>*> answers;
            for (const JournalRecord& run : *runs)
                answers.insert(run.id, &run.answers);
            // The records the filters let through, each with its answers.
            std::vector<JournalRecord> taken;
            std::vector<const JournalRecord*> filtered;
            filtered.reserve(m_reports.size());
            for (const JournalRecord& r : m_reports)
                filtered.push_back(&r);
            for (const JournalRecord* r : RecordsOfVersion(filtered, version.sha256)) {
                JournalRecord& t = taken.emplace_back(*r);
                if (const auto* a = answers.value(r->id))
                    t.answers = *a;
            }
            std::vector<const JournalRecord*> pointers;
            pointers.reserve(taken.size());
            for (const JournalRecord& t : taken)
                pointers.push_back(&t);
            m_analysis->showAnalysis(version, AnalyseItems(pointers, questions),
                                     !questions.empty());
        };
    });
}

} // namespace examora
