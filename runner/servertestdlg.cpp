// SPDX-License-Identifier: GPL-3.0-or-later
#include "servertestdlg.h"

#include "helpfile.h"
#include "servertask.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace examora {

CServerTestDlg::CServerTestDlg(const ServerSettings& server, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Начало"));
    BindHelpKey(this, [] { return QStringLiteral("help_class.html"); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Тесты с сервера:"), this));
    m_list = new QListWidget(this);
    m_list->setAccessibleName(QStringLiteral("Тесты с сервера"));
    layout->addWidget(m_list, 1);
    m_status = new QLabel(QStringLiteral("Список тестов читается с сервера..."), this);
    m_status->setWordWrap(true);
    layout->addWidget(m_status);
    auto* buttons = new QHBoxLayout;
    m_start = new QPushButton(QStringLiteral("&Тест с сервера"), this);
    m_start->setDefault(true);
    m_start->setEnabled(false);
    m_file = new QPushButton(QStringLiteral("Тест из &файла..."), this);
    auto* cancel = new QPushButton(QStringLiteral("Отмена"), this);
    buttons->addWidget(m_start);
    buttons->addWidget(m_file);
    buttons->addStretch();
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    auto start = [this] {
        const int row = m_list->currentRow();
        if (row < 0 || row >= static_cast<int>(m_tests.size()))
            return;
        m_chosen = m_tests[static_cast<std::size_t>(row)];
        m_choice = FromServer;
        accept();
    };
    connect(m_start, &QPushButton::clicked, this, start);
    connect(m_list, &QListWidget::itemActivated, this, start);
    connect(m_list, &QListWidget::currentRowChanged, this,
            [this](int row) { m_start->setEnabled(row >= 0); });
    connect(m_file, &QPushButton::clicked, this, [this] {
        m_choice = FromFile;
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(440, 300);

    RunServerTask(this, server, [this](ClassroomServer* s, const QString& error) -> ServerReply {
        auto tests = s ? s->openTests() : std::nullopt;
        const QString why = s ? s->lastError() : error;
        return [this, tests = std::move(tests), why] { show(tests, why); };
    });
}

void CServerTestDlg::show(const std::optional<std::vector<PublishedTestInfo>>& tests,
                          const QString& error) {
    if (!tests) {
        m_status->setText(QStringLiteral("Тесты с сервера сейчас недоступны: %1\nТесты из файлов "
                                         "работают как обычно.")
                              .arg(error));
        m_file->setDefault(true);
    } else if (tests->empty()) {
        m_status->setText(QStringLiteral("Открытых тестов на сервере нет. Тест из файла "
                                         "можно открыть как обычно."));
        m_file->setDefault(true);
    } else {
        m_tests = *tests;
        for (const PublishedTestInfo& t : m_tests)
            m_list->addItem(QStringLiteral("%1 (вопросов: %2)").arg(t.title).arg(t.questionCount));
        m_list->setCurrentRow(0);
        m_status->setText(QStringLiteral("Выберите тест и нажмите «Тест с сервера»."));
    }
    emit loaded();
}

} // namespace examora
