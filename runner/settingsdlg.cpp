// SPDX-License-Identifier: GPL-3.0-or-later
#include "settingsdlg.h"

#include "dialogunits.h"
#include "helpfile.h"
#include "journalstore.h"
#include "journalthread.h"
#include "services.h"
#include "teacherpassword.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

namespace examora {

CSettingsDlg::CSettingsDlg(const AppSettings& settings, QWidget* parent)
    : QDialog(parent), m_given(settings), m_replies(std::make_shared<ReplyChannel>()) {
    // The same face and size as the program's other dialogs.
    setFont(DialogFont("MS Sans Serif", 8));
    setWindowTitle(QStringLiteral("Examora ::: Настройки"));
    auto* layout = new QVBoxLayout(this);
    // Two columns: the pupil's side and the teacher's on the left, the journal's place on the
    // right, so the window stays lower than a classroom screen.
    auto* columns = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    columns->addLayout(left, 1);
    layout->addLayout(columns);

    m_askName = new QCheckBox(QStringLiteral("Спрашивать имя ученика"), this);
    left->addWidget(m_askName);
    m_examMode = new QCheckBox(QStringLiteral("Давать каждый тест как экзамен"), this);
    m_examMode->setToolTip(QStringLiteral("Вопросы и ответы перемешиваются, число правильных "
                                          "ответов не видно до конца, тест нельзя бросить "
                                          "незаметно. Тест со своими настройками экзамена "
                                          "идёт по ним."));
    left->addWidget(m_examMode);

    auto* teacher = new QGroupBox(QStringLiteral("Пароль учителя"), this);
    auto* teacherLayout = new QVBoxLayout(teacher);
    m_passwordState = new QLabel(teacher);
    m_passwordState->setWordWrap(true);
    teacherLayout->addWidget(m_passwordState);
    auto* passwordForm = new QFormLayout;
    m_newPassword = new QLineEdit(teacher);
    m_newPassword->setEchoMode(QLineEdit::Password);
    m_repeatPassword = new QLineEdit(teacher);
    m_repeatPassword->setEchoMode(QLineEdit::Password);
    passwordForm->addRow(QStringLiteral("Новый пароль:"), m_newPassword);
    passwordForm->addRow(QStringLiteral("Ещё раз:"), m_repeatPassword);
    teacherLayout->addLayout(passwordForm);
    m_removePassword = new QCheckBox(QStringLiteral("Убрать пароль"), teacher);
    teacherLayout->addWidget(m_removePassword);
    left->addWidget(teacher);

    auto* place = new QGroupBox(QStringLiteral("Журнал результатов"), this);
    auto* placeLayout = new QVBoxLayout(place);
    m_local = new QRadioButton(QStringLiteral("На этом компьютере"), place);
    m_server = new QRadioButton(QStringLiteral("На сервере PostgreSQL (для всего класса)"), place);
    placeLayout->addWidget(m_local);
    placeLayout->addWidget(m_server);
    auto* form = new QFormLayout;
    m_host = new QLineEdit(place);
    m_port = new QSpinBox(place);
    m_port->setRange(1, 65535);
    m_database = new QLineEdit(place);
    m_user = new QLineEdit(place);
    m_service = new QLineEdit(place);
    m_service->setPlaceholderText(QStringLiteral("необязательно"));
    form->addRow(QStringLiteral("Сервер:"), m_host);
    form->addRow(QStringLiteral("Порт:"), m_port);
    form->addRow(QStringLiteral("База данных:"), m_database);
    form->addRow(QStringLiteral("Пользователь:"), m_user);
    form->addRow(QStringLiteral("Служба (pg_service.conf):"), m_service);
    placeLayout->addLayout(form);
    auto* note = new QLabel(
        QStringLiteral("Пароль Examora не хранит. Запишите его в файл ~/.pgpass "
                       "(в Windows: %APPDATA%\\postgresql\\pgpass.conf) или задайте службу "
                       "в pg_service.conf. Пока сервер недоступен, результаты хранятся на этом "
                       "компьютере и передаются позже."),
        place);
    note->setWordWrap(true);
    placeLayout->addWidget(note);
    m_check = new QPushButton(QStringLiteral("Проверить соединение"), place);
    m_checkResult = new QLabel(place);
    m_checkResult->setWordWrap(true);
    m_checkResult->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* checkRow = new QHBoxLayout;
    checkRow->addWidget(m_check);
    checkRow->addStretch();
    placeLayout->addLayout(checkRow);
    placeLayout->addWidget(m_checkResult);
    columns->addWidget(place, 1);

    auto* marks = new QGroupBox(QStringLiteral("Школьные оценки"), this);
    auto* marksLayout = new QVBoxLayout(marks);
    auto* marksNote = new QLabel(QStringLiteral("Оценка ставится по доле верных ответов; "
                                                "балл из 20 считается как прежде."),
                                 marks);
    marksNote->setWordWrap(true);
    marksLayout->addWidget(marksNote);
    auto* marksRow = new QHBoxLayout;
    for (int mark = 3; mark <= 5; ++mark) {
        QSpinBox*& box = m_marks[mark - 3];
        box = new QSpinBox(marks);
        box->setRange(1, 100);
        box->setSuffix(QStringLiteral(" %"));
        box->setAccessibleName(QStringLiteral("Оценка «%1» от, процентов").arg(mark));
        auto* label = new QLabel(QStringLiteral("«%1» от").arg(mark), marks);
        label->setBuddy(box);
        marksRow->addWidget(label);
        marksRow->addWidget(box);
        marksRow->addSpacing(8);
    }
    marksRow->addStretch();
    marksLayout->addLayout(marksRow);
    left->addWidget(marks);
    left->addStretch();

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CSettingsDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_server, &QRadioButton::toggled, this, &CSettingsDlg::updateEnabled);
    connect(m_check, &QPushButton::clicked, this, &CSettingsDlg::checkConnection);

    m_askName->setChecked(settings.askPupilName);
    m_examMode->setChecked(settings.examMode);
    const bool hasPassword = !settings.teacherPasswordHash.isEmpty();
    m_passwordState->setText(
        hasPassword ? QStringLiteral("Пароль задан: настройки и журнал открываются только с ним.")
                    : QStringLiteral("Пароль не задан: настройки и журнал открываются всем."));
    m_removePassword->setVisible(hasPassword);
    lockIfSet(m_askName, settings.IsLocked(QStringLiteral("Run/AskPupilName")));
    lockIfSet(m_examMode, settings.IsLocked(QStringLiteral("Exam/Always")));
    lockIfSet(teacher, settings.IsLocked(QStringLiteral("Teacher/PasswordHash")));
    lockIfSet(place, settings.JournalLocked());
    lockIfSet(marks, settings.MarksLocked());
    (settings.useServer ? m_server : m_local)->setChecked(true);
    m_host->setText(settings.server.host);
    m_port->setValue(settings.server.port);
    m_database->setText(settings.server.database);
    m_user->setText(settings.server.user);
    m_service->setText(settings.server.service);
    m_marks[0]->setValue(settings.marks.forThree);
    m_marks[1]->setValue(settings.marks.forFour);
    m_marks[2]->setValue(settings.marks.forFive);
    updateEnabled();
    BindHelpKey(this, [] { return QStringLiteral("help_settings.html"); });
    resize(std::max(760, sizeHint().width()), sizeHint().height());
}

void CSettingsDlg::lockIfSet(QWidget* widget, bool locked) {
    if (!locked)
        return;
    widget->setEnabled(false);
    const QString why = QStringLiteral("Задано администратором компьютера");
    widget->setToolTip(why);
    if (auto* box = qobject_cast<QCheckBox*>(widget))
        box->setText(box->text() + QStringLiteral(" (задано администратором)"));
    else if (auto* group = qobject_cast<QGroupBox*>(widget))
        group->setTitle(group->title() + QStringLiteral(" (задано администратором)"));
}

void CSettingsDlg::accept() {
    // Thresholds out of order are said, and the dialog stays with what was typed.
    const QString error = ThresholdsError(typedMarks());
    if (!error.isEmpty()) {
        ShowWarning(this, error);
        m_marks[0]->setFocus();
        return;
    }
    if (m_newPassword->text() != m_repeatPassword->text()) {
        ShowWarning(this, QStringLiteral("Новый пароль и его повтор не совпадают."));
        return;
    }
    QDialog::accept();
}

AppSettings CSettingsDlg::settings() const {
    AppSettings s = m_given;
    s.askPupilName = m_askName->isChecked();
    s.examMode = m_examMode->isChecked();
    // Only the hash is kept; the typed password goes nowhere else.
    if (m_removePassword->isChecked()) {
        s.teacherPasswordHash.clear();
    } else if (!m_newPassword->text().isEmpty() &&
               m_newPassword->text() == m_repeatPassword->text()) {
        s.teacherPasswordHash = HashTeacherPassword(m_newPassword->text());
    }
    s.useServer = m_server->isChecked();
    s.server.host = m_host->text().trimmed();
    s.server.port = m_port->value();
    s.server.database = m_database->text().trimmed();
    s.server.user = m_user->text().trimmed();
    s.server.service = m_service->text().trimmed();
    s.marks = typedMarks();
    return s;
}

MarkThresholds CSettingsDlg::typedMarks() const {
    return {m_marks[0]->value(), m_marks[1]->value(), m_marks[2]->value()};
}

void CSettingsDlg::updateEnabled() {
    const bool server = m_server->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(m_host), static_cast<QWidget*>(m_port),
                       static_cast<QWidget*>(m_database), static_cast<QWidget*>(m_user),
                       static_cast<QWidget*>(m_service), static_cast<QWidget*>(m_check)})
        w->setEnabled(server);
}

CSettingsDlg::~CSettingsDlg() {
    m_replies->close();
}

void CSettingsDlg::checkConnection() {
    // The connection is tried on a thread of its own: the dialog stays alive meanwhile.
    m_check->setEnabled(false);
    m_checkResult->setText(QStringLiteral("Соединение..."));
    const ServerSettings server = settings().server;
    // The answer comes back only while the dialog is there; the thread is never waited for.
    std::shared_ptr<ReplyChannel> replies = m_replies;
    JournalThread::RunDetached(QStringLiteral("journal check"), [this, server, replies] {
        JournalError error;
        const bool ok = JournalStore::OpenServer(server, &error) != nullptr;
        replies->send([this, ok, error] {
            m_checkResult->setText(ok ? QStringLiteral("Соединение установлено, журнал на сервере "
                                                       "готов.")
                                      : error.message);
            m_checkResult->setToolTip(error.details.isEmpty()
                                          ? QString()
                                          : QStringLiteral("Подробнее: ") + error.details);
            m_check->setEnabled(m_server->isChecked());
            emit checkFinished();
        });
    });
}

} // namespace examora
