// SPDX-License-Identifier: GPL-3.0-or-later
#include "classdlg.h"

#include "helpfile.h"
#include "roomwatcher.h"
#include "servertask.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace examora {
namespace {

QTableWidget* makeTable(const QStringList& headers, const QString& name, QWidget* parent) {
    auto* table = new QTableWidget(0, static_cast<int>(headers.size()), parent);
    table->setHorizontalHeaderLabels(headers);
    table->setAccessibleName(name);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    return table;
}

void setRow(QTableWidget* table, int row, const QStringList& cells) {
    for (int c = 0; c < cells.size(); ++c)
        table->setItem(row, c, new QTableWidgetItem(cells[c]));
}

} // namespace

CClassDlg::CClassDlg(const ServerSettings& server, QWidget* parent)
    : QDialog(parent), m_server(server) {
    setWindowTitle(QStringLiteral("Класс"));
    BindHelpKey(this, [] { return QStringLiteral("help_class.html"); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Тесты на сервере:"), this));
    m_tests = makeTable({QStringLiteral("Название"), QStringLiteral("Файл"),
                         QStringLiteral("Для кого"), QStringLiteral("Версия"),
                         QStringLiteral("Вопросов"), QStringLiteral("Состояние")},
                        QStringLiteral("Тесты на сервере"), this);
    layout->addWidget(m_tests, 2);
    auto* buttons = new QHBoxLayout;
    m_closeTest = new QPushButton(QStringLiteral("&Закрыть тест"), this);
    m_reopenTest = new QPushButton(QStringLiteral("&Открыть снова"), this);
    m_reload = new QPushButton(QStringLiteral("О&бновить список"), this);
    auto* done = new QPushButton(QStringLiteral("Готово"), this);
    buttons->addWidget(m_closeTest);
    buttons->addWidget(m_reopenTest);
    buttons->addWidget(m_reload);
    buttons->addStretch();
    buttons->addWidget(done);
    layout->addLayout(buttons);
    m_status = new QLabel(this);
    m_status->setWordWrap(true);
    layout->addWidget(m_status);
    layout->addWidget(new QLabel(QStringLiteral("Ученики, проходящие выбранный тест:"), this));
    m_room = makeTable({QStringLiteral("Ученик"), QStringLiteral("Компьютер"),
                        QStringLiteral("Пользователь"), QStringLiteral("Вопрос"),
                        QStringLiteral("Завершён"), QStringLiteral("Оценка")},
                       QStringLiteral("Ученики"), this);
    layout->addWidget(m_room, 3);
    m_roomStatus = new QLabel(this);
    m_roomStatus->setWordWrap(true);
    layout->addWidget(m_roomStatus);
    m_closeTest->setEnabled(false);
    m_reopenTest->setEnabled(false);

    connect(m_closeTest, &QPushButton::clicked, this, [this] { setChosenOpen(false); });
    connect(m_reopenTest, &QPushButton::clicked, this, [this] { setChosenOpen(true); });
    connect(m_reload, &QPushButton::clicked, this, &CClassDlg::reloadTests);
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_tests, &QTableWidget::itemSelectionChanged, this, &CClassDlg::watchChosenTest);
    resize(720, 520);
    reloadTests();
}

CClassDlg::~CClassDlg() = default;

qint64 CClassDlg::chosenTest() const {
    const int row = m_tests->currentRow();
    return row >= 0 && row < static_cast<int>(m_list.size())
               ? m_list[static_cast<std::size_t>(row)].id
               : 0;
}

void CClassDlg::reloadTests() {
    m_status->setText(QStringLiteral("Список тестов читается с сервера..."));
    m_reload->setEnabled(false);
    RunServerTask(
        this, m_server, [this](ClassroomServer* server, const QString& error) -> ServerReply {
            auto tests = server ? server->tests() : std::nullopt;
            const QString why = server ? server->lastError() : error;
            return [this, tests = std::move(tests), why] {
                m_reload->setEnabled(true);
                if (!tests) {
                    m_status->setText(QStringLiteral("Список тестов не получен: %1").arg(why));
                    return;
                }
                m_status->setText(tests->empty()
                                      ? QStringLiteral("На сервере нет опубликованных тестов: "
                                                       "опубликуйте тест в «Дополнительно → "
                                                       "Опубликовать тест...».")
                                      : QString());
                showTests(*tests);
            };
        });
}

void CClassDlg::showTests(const std::vector<PublishedTestInfo>& tests) {
    const qint64 chosen = chosenTest() ? chosenTest() : m_watched;
    m_list = tests;
    m_tests->setRowCount(static_cast<int>(tests.size()));
    int chosenRow = tests.empty() ? -1 : 0;
    for (int r = 0; r < static_cast<int>(tests.size()); ++r) {
        const PublishedTestInfo& t = tests[static_cast<std::size_t>(r)];
        setRow(m_tests, r,
               {t.title, t.fileName,
                t.audience.isEmpty() ? QStringLiteral("все ученики") : t.audience,
                QString::number(t.version), QString::number(t.questionCount),
                t.open ? QStringLiteral("открыт") : QStringLiteral("закрыт")});
        if (t.id == chosen)
            chosenRow = r;
    }
    m_tests->resizeColumnsToContents();
    if (chosenRow >= 0)
        m_tests->selectRow(chosenRow);
    watchChosenTest();
}

void CClassDlg::watchChosenTest() {
    const qint64 id = chosenTest();
    const int row = m_tests->currentRow();
    const bool open = id && m_list[static_cast<std::size_t>(row)].open;
    m_closeTest->setEnabled(id && open);
    m_reopenTest->setEnabled(id && !open);
    if (id == m_watched)
        return;
    m_watched = id;
    m_watcher.reset();
    m_room->setRowCount(0);
    if (!id) {
        m_roomStatus->clear();
        return;
    }
    m_roomStatus->setText(QStringLiteral("Подключение к серверу..."));
    m_watcher = std::make_unique<RoomWatcher>(m_server, id);
    connect(m_watcher.get(), &RoomWatcher::changed, this, &CClassDlg::showRoom);
    connect(m_watcher.get(), &RoomWatcher::status, this, [this](const QString& error) {
        if (!error.isEmpty())
            m_roomStatus->setText(error);
    });
}

void CClassDlg::showRoom(const std::vector<RoomRow>& rows) {
    m_room->setRowCount(static_cast<int>(rows.size()));
    int finished = 0;
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const RoomRow& row = rows[static_cast<std::size_t>(r)];
        finished += row.finished;
        // The question reached: the one after the last answer, until all are answered or the
        // run ended early.
        const int reached = std::min(row.answered + 1, row.questionCount);
        const bool whole = row.finished && row.end == RunEnd::Finished;
        QString done = QStringLiteral("нет");
        if (row.finished)
            done = row.end == RunEnd::TimeUp    ? QStringLiteral("время вышло")
                   : row.end == RunEnd::Stopped ? QStringLiteral("прерван")
                                                : QStringLiteral("да");
        setRow(m_room, r,
               {row.pupilName.isEmpty() ? QStringLiteral("(без имени)") : row.pupilName,
                row.computer, row.login,
                whole          ? QStringLiteral("все %1").arg(row.questionCount)
                : row.finished ? QStringLiteral("%1 из %2").arg(row.answered).arg(row.questionCount)
                               : QStringLiteral("%1 из %2").arg(reached).arg(row.questionCount),
                done, row.finished ? QString::number(row.mark) : QString()});
    }
    m_room->resizeColumnsToContents();
    m_roomStatus->setText(QStringLiteral("Учеников: %1, завершили: %2. Список обновляется сам.")
                              .arg(rows.size())
                              .arg(finished));
    emit roomShown();
}

void CClassDlg::setChosenOpen(bool open) {
    const qint64 id = chosenTest();
    if (!id)
        return;
    m_closeTest->setEnabled(false);
    m_reopenTest->setEnabled(false);
    RunServerTask(this, m_server,
                  [this, id, open](ClassroomServer* server, const QString& error) -> ServerReply {
                      const bool ok = server && server->setOpen(id, open);
                      const QString why = server ? server->lastError() : error;
                      return [this, ok, why, open] {
                          if (!ok)
                              m_status->setText(QStringLiteral("Не удалось %1 тест: %2")
                                                    .arg(open ? QStringLiteral("открыть")
                                                              : QStringLiteral("закрыть"),
                                                         why));
                          reloadTests();
                      };
                  });
}

} // namespace examora
