// SPDX-License-Identifier: GPL-3.0-or-later
#include "publishdlg.h"

#include "classroomserver.h"
#include "helpfile.h"
#include "servertask.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace examora {

CPublishDlg::CPublishDlg(const ServerSettings& server, TestToPublish test, QWidget* parent)
    : QDialog(parent), m_server(server), m_test(std::move(test)) {
    setWindowTitle(QStringLiteral("Опубликовать тест"));
    BindHelpKey(this, [] { return QStringLiteral("help_class.html"); });
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Файл:"), new QLabel(m_test.fileName, this));
    form->addRow(QStringLiteral("Вопросов:"),
                 new QLabel(QString::number(m_test.questions.size()), this));
    m_title = new QLineEdit(m_test.title, this);
    form->addRow(QStringLiteral("&Название:"), m_title);
    m_attempts = new QSpinBox(this);
    m_attempts->setRange(0, kMaxAttempts);
    m_attempts->setSpecialValueText(QStringLiteral("без ограничения"));
    m_attempts->setValue(m_test.attempts);
    form->addRow(QStringLiteral("&Попыток у ученика:"), m_attempts);
    layout->addLayout(form);
    m_everyone = new QRadioButton(QStringLiteral("Для &всех учеников"), this);
    m_onlyClass = new QRadioButton(QStringLiteral("Только для &класса:"), this);
    m_class = new QLineEdit(this);
    m_class->setAccessibleName(QStringLiteral("Класс"));
    m_class->setPlaceholderText(QStringLiteral("имя группы класса на сервере"));
    m_everyone->setChecked(true);
    m_class->setEnabled(false);
    connect(m_onlyClass, &QRadioButton::toggled, m_class, &QLineEdit::setEnabled);
    layout->addWidget(m_everyone);
    auto* classRow = new QHBoxLayout;
    classRow->addWidget(m_onlyClass);
    classRow->addWidget(m_class, 1);
    layout->addLayout(classRow);
    if (!m_test.examSettings.isEmpty())
        layout->addWidget(
            new QLabel(QStringLiteral("Настройки экзамена передаются вместе с тестом."), this));
    m_status = new QLabel(this);
    m_status->setWordWrap(true);
    // Room for the two lines of the outcome, so that the form does not shrink when it comes.
    m_status->setMinimumHeight(2 * fontMetrics().lineSpacing());
    layout->addWidget(m_status);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_publish = new QPushButton(QStringLiteral("&Опубликовать"), this);
    m_publish->setDefault(true);
    m_close = new QPushButton(QStringLiteral("&Закрыть"), this);
    buttons->addWidget(m_publish);
    buttons->addWidget(m_close);
    layout->addLayout(buttons);
    connect(m_publish, &QPushButton::clicked, this, &CPublishDlg::publish);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    resize(460, sizeHint().height());
}

void CPublishDlg::publish() {
    const QString title = m_title->text().trimmed();
    const QString audience = m_onlyClass->isChecked() ? m_class->text().trimmed() : QString();
    if (title.isEmpty()) {
        m_status->setText(QStringLiteral("Укажите название теста."));
        return;
    }
    if (m_onlyClass->isChecked() && audience.isEmpty()) {
        m_status->setText(QStringLiteral("Укажите класс или выберите «Для всех учеников»."));
        return;
    }
    m_test.title = title;
    m_test.audience = audience;
    m_test.attempts = m_attempts->value();
    m_publish->setEnabled(false);
    m_status->setText(QStringLiteral("Тест передаётся на сервер..."));
    RunServerTask(
        this, m_server,
        [this, test = m_test](ClassroomServer* server, const QString& error) -> ServerReply {
            const int version = server ? server->publish(test) : 0;
            const QString why = server ? server->lastError() : error;
            return [this, version, why, title = test.title] {
                m_version = version;
                m_publish->setEnabled(version == 0);
                m_status->setText(version > 0
                                      ? QStringLiteral("Тест «%1» опубликован, версия %2. Ученики "
                                                       "видят его в «Начало → Тест с сервера».")
                                            .arg(title)
                                            .arg(version)
                                      : QStringLiteral("Тест не опубликован: %1").arg(why));
                emit finished(version > 0);
            };
        });
}

} // namespace examora
