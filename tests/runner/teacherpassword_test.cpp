// SPDX-License-Identifier: GPL-3.0-or-later
#include "appsettings.h"
#include "classroomids.h"
#include "commandids.h"
#include "dataexchange.h"
#include "journalids.h"
#include "runnerdlg.h"
#include "scriptedservices.h"
#include "settingsdlg.h"
#include "teacherpassword.h"
#include "testtext.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>
#include <map>

namespace examora {
namespace {

const QString kPassword = QStringLiteral("Учитель-Parol 42");

QString settingsFile(QSettings::Scope scope) {
    return QSettings(QSettings::IniFormat, scope, QStringLiteral("Examora"),
                     QStringLiteral("Examora"))
        .fileName();
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Both settings files removed before and after, so each test starts from the defaults.
struct SettingsFiles : ::testing::Test {
    void SetUp() override { TearDown(); }
    void TearDown() override {
        QFile::remove(settingsFile(QSettings::UserScope));
        QFile::remove(settingsFile(QSettings::SystemScope));
    }
    // What an administrator puts into the system-wide file.
    void writeSystem(const QString& text) {
        const QString path = settingsFile(QSettings::SystemScope);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.toUtf8());
    }
};

TEST(TeacherPassword, TheRightOneIsAcceptedAndEveryOtherRefused) {
    const QString hash = HashTeacherPassword(kPassword);
    EXPECT_TRUE(hash.startsWith(QStringLiteral("$argon2id$"))) << hash.toStdString();
    EXPECT_TRUE(CheckTeacherPassword(hash, kPassword));
    for (const QString& wrong : {QString(), QStringLiteral("учитель-Parol 42"),
                                 kPassword + QLatin1Char(' '), kPassword.left(8)})
        EXPECT_FALSE(CheckTeacherPassword(hash, wrong)) << wrong.toStdString();
    EXPECT_NE(HashTeacherPassword(kPassword), hash) << "each hash has a salt of its own";
    EXPECT_FALSE(CheckTeacherPassword(QString(), kPassword));
    EXPECT_FALSE(CheckTeacherPassword(QStringLiteral("$argon2id$v=19$broken"), kPassword));
}

TEST_F(SettingsFiles, TheSettingsFileHoldsTheHashAndNoFormOfThePassword) {
    CSettingsDlg dlg(AppSettings{});
    EXPECT_EQ(dlg.passwordState()->text(),
              QStringLiteral("Пароль не задан: настройки и журнал открываются всем."));
    dlg.newPasswordEdit()->setText(kPassword);
    EXPECT_EQ(dlg.newPasswordEdit()->echoMode(), QLineEdit::Password);
    dlg.repeatPasswordEdit()->setText(kPassword);
    const AppSettings chosen = dlg.settings();
    ASSERT_TRUE(CheckTeacherPassword(chosen.teacherPasswordHash, kPassword));
    chosen.Save();

    const QByteArray bytes = readAll(settingsFile(QSettings::UserScope));
    ASSERT_TRUE(bytes.contains(chosen.teacherPasswordHash.toLatin1()));
    // The forms a password could take in a text file, QSettings' own escaping among them.
    QSettings probe(QDir::temp().filePath(QStringLiteral("examora-probe.ini")),
                    QSettings::IniFormat);
    probe.setValue(QStringLiteral("p"), kPassword);
    probe.sync();
    const QByteArray escaped = readAll(probe.fileName()).split('=').value(1).trimmed();
    QFile::remove(probe.fileName());
    const QByteArray utf8 = kPassword.toUtf8();
    const QByteArray utf16(reinterpret_cast<const char*>(kPassword.utf16()), kPassword.size() * 2);
    // The hash's salt and digest are random text that may hold "42" by chance: the rest of the
    // file is searched.
    QByteArray rest = bytes;
    rest.replace(chosen.teacherPasswordHash.toLatin1(), QByteArray());
    for (const QByteArray& form : {utf8, utf16, escaped, utf8.toHex(), utf8.toBase64(),
                                   QByteArray("Parol"), QByteArray("42")})
        EXPECT_FALSE(rest.contains(form)) << form.toStdString();

    const AppSettings loaded = AppSettings::Load();
    EXPECT_EQ(loaded.teacherPasswordHash, chosen.teacherPasswordHash);
    CSettingsDlg again(loaded);
    EXPECT_EQ(again.passwordState()->text(),
              QStringLiteral("Пароль задан: настройки и журнал открываются только с ним."));
    again.removePasswordBox()->setChecked(true);
    again.settings().Save();
    EXPECT_FALSE(readAll(settingsFile(QSettings::UserScope)).contains("Teacher"));
}

TEST_F(SettingsFiles, TwoDifferentNewPasswordsAreRefusedAndTheWindowStays) {
    test::ScriptedServices services;
    CSettingsDlg dlg(AppSettings{});
    dlg.show();
    dlg.newPasswordEdit()->setText(kPassword);
    dlg.repeatPasswordEdit()->setText(kPassword + QLatin1Char('!'));
    services.expectWarning(QStringLiteral("Новый пароль и его повтор не совпадают."));
    dlg.accept();
    EXPECT_TRUE(services.allAnswered());
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), 0);
}

TEST_F(SettingsFiles, TheSystemWideFileWinsAndIsShownAsTheAdministratorsOwn) {
    const QString adminHash = HashTeacherPassword(QStringLiteral("админ"));
    AppSettings user;
    user.teacherPasswordHash = HashTeacherPassword(kPassword);
    user.askPupilName = true;
    user.Save();
    writeSystem(QStringLiteral("[Exam]\nAlways=true\n[Teacher]\nPasswordHash=%1\n").arg(adminHash));

    AppSettings loaded = AppSettings::Load();
    EXPECT_TRUE(loaded.examMode);
    EXPECT_EQ(loaded.teacherPasswordHash, adminHash);
    EXPECT_TRUE(loaded.askPupilName) << "what the administrator left alone stays the user's";
    EXPECT_TRUE(loaded.IsLocked(QStringLiteral("Exam/Always")));
    EXPECT_TRUE(loaded.IsLocked(QStringLiteral("Teacher/PasswordHash")));
    EXPECT_FALSE(loaded.IsLocked(QStringLiteral("Run/AskPupilName")));

    CSettingsDlg dlg(loaded);
    EXPECT_FALSE(dlg.examModeBox()->isEnabled());
    EXPECT_TRUE(dlg.examModeBox()->isChecked());
    EXPECT_EQ(dlg.examModeBox()->text(),
              QStringLiteral("Давать каждый тест как экзамен (задано администратором)"));
    EXPECT_FALSE(dlg.newPasswordEdit()->isEnabled());
    EXPECT_TRUE(dlg.askNameBox()->isEnabled());

    // The user's file never takes the administrator's keys, and they still win after a save.
    loaded.examMode = false;
    loaded.teacherPasswordHash.clear();
    loaded.Save();
    const QByteArray userBytes = readAll(settingsFile(QSettings::UserScope));
    EXPECT_FALSE(userBytes.contains("Exam"));
    EXPECT_FALSE(userBytes.contains(adminHash.toLatin1()));
    loaded = AppSettings::Load();
    EXPECT_TRUE(loaded.examMode);
    EXPECT_EQ(loaded.teacherPasswordHash, adminHash);
}

// The thresholds are one setting: the administrator's win whole and are locked, and ones that
// cannot be used with the user's leave the user's in force and unlocked.
TEST_F(SettingsFiles, TheAdministratorsMarkThresholdsWinWholeAndAreLocked) {
    AppSettings user;
    user.marks = {45, 65, 90};
    user.Save();
    writeSystem(QStringLiteral("[Marks]\nThree=40\nFour=60\nFive=80\n"));
    AppSettings loaded = AppSettings::Load();
    EXPECT_EQ(loaded.marks, (MarkThresholds{40, 60, 80}));
    EXPECT_TRUE(loaded.MarksLocked());
    EXPECT_FALSE(loaded.JournalLocked());

    CSettingsDlg dlg(loaded);
    EXPECT_FALSE(dlg.markBox(4)->isEnabled());
    EXPECT_EQ(dlg.markBox(4)->value(), 60);
    auto* group = qobject_cast<QGroupBox*>(dlg.markBox(4)->parentWidget());
    ASSERT_TRUE(group);
    EXPECT_EQ(group->title(), QStringLiteral("Школьные оценки (задано администратором)"));
    EXPECT_TRUE(dlg.askNameBox()->isEnabled());
    dlg.settings().Save();
    EXPECT_FALSE(readAll(settingsFile(QSettings::UserScope)).contains("Three=40"));

    // A four from 95 % above the user's five from 90 % does not rise: none of it is taken.
    writeSystem(QStringLiteral("[Marks]\nFour=95\n"));
    loaded = AppSettings::Load();
    EXPECT_EQ(loaded.marks, (MarkThresholds{45, 65, 90}));
    EXPECT_FALSE(loaded.MarksLocked());
}

// Counts which teacher's window each command reached.
class ProbeRunner : public CRunnerDlg {
  public:
    std::map<int, int> shown;

  private:
    void ShowSettings() override { ++shown[ID_SETTINGS]; }
    void ShowJournal() override { ++shown[ID_JOURNAL]; }
    void ShowPublish() override { ++shown[ID_PUBLISH_TEST]; }
    void ShowClassroom() override { ++shown[ID_CLASSROOM]; }
};

TEST(TeacherPasswordAsked, BeforeEveryTeachersWindowAWrongOneOpensNothing) {
    test::ScriptedServices services;
    ProbeRunner main;
    AppSettings settings;
    settings.teacherPasswordHash = HashTeacherPassword(kPassword);
    main.SetSettings(settings);
    main.Create();
    main.window()->show();
    auto typed = [&services](const QString& password) {
        services.expectModal(QStringLiteral("Examora ::: Пароль учителя"), [password](Dialog& d) {
            auto* field = d.control<QLineEdit>(IDC_TEACHER_PASSWORD);
            ASSERT_NE(field, nullptr);
            EXPECT_EQ(field->echoMode(), QLineEdit::Password);
            test::TypeText(field, password);
            d.SendCommand(IDOK);
        });
    };
    const int commands[] = {ID_SETTINGS, ID_JOURNAL, ID_PUBLISH_TEST, ID_CLASSROOM};
    for (const int command : commands) {
        SCOPED_TRACE(command);
        ASSERT_NE(main.menuAction(command), nullptr);
        typed(QStringLiteral("угадал?"));
        services.expectWarning(QStringLiteral("Неверный пароль учителя."));
        main.menuAction(command)->trigger();
        services.expectModal(QStringLiteral("Examora ::: Пароль учителя"),
                             [](Dialog& d) { d.SendCommand(IDCANCEL); });
        main.menuAction(command)->trigger();
        EXPECT_TRUE(main.shown.empty());
    }
    for (const int command : commands) {
        typed(kPassword);
        main.menuAction(command)->trigger();
        EXPECT_EQ(main.shown[command], 1);
    }
    EXPECT_EQ(main.shown.size(), 4u);
    EXPECT_TRUE(services.allAnswered());
}

} // namespace
} // namespace examora
