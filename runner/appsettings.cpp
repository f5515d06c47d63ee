// SPDX-License-Identifier: GPL-3.0-or-later
#include "appsettings.h"

#include <QSettings>

namespace examora {
namespace {

const QString kAskPupilName = QStringLiteral("Run/AskPupilName");
const QString kExamAlways = QStringLiteral("Exam/Always");
const QString kPasswordHash = QStringLiteral("Teacher/PasswordHash");
const QString kPlace = QStringLiteral("Journal/Place");
const QString kHost = QStringLiteral("Journal/Host");
const QString kPort = QStringLiteral("Journal/Port");
const QString kDatabase = QStringLiteral("Journal/Database");
const QString kUser = QStringLiteral("Journal/User");
const QString kService = QStringLiteral("Journal/Service");
const QString kMarkThree = QStringLiteral("Marks/Three");
const QString kMarkFour = QStringLiteral("Marks/Four");
const QString kMarkFive = QStringLiteral("Marks/Five");

// Each key the file holds, or with present false every key with its default. A value that
// cannot be used is named in problems and left out.
void readInto(const QSettings& s, AppSettings& a, bool presentOnly, QStringList* found,
              QStringList* problems) {
    auto refuse = [&](const QString& key, const QString& value, const QString& rule) {
        if (problems)
            *problems << QStringLiteral("В файле настроек «%1» значение %2 = «%3» не годится "
                                        "(%4): оно не используется, исправьте его в "
                                        "«Настройки...»")
                             .arg(s.fileName(), key, value, rule);
    };
    auto take = [&](const QString& key, auto apply) {
        if (presentOnly && !s.contains(key))
            return;
        apply(s.value(key));
        if (found)
            found->append(key);
    };
    take(kAskPupilName, [&](const QVariant& v) { a.askPupilName = v.toBool(); });
    take(kExamAlways, [&](const QVariant& v) { a.examMode = v.toBool(); });
    // The hash holds commas: written by hand without quotes, an INI file reads it as a list.
    take(kPasswordHash, [&](const QVariant& v) {
        a.teacherPasswordHash = v.typeId() == QMetaType::QStringList
                                    ? v.toStringList().join(QLatin1Char(','))
                                    : v.toString();
    });
    take(kPlace, [&](const QVariant& v) {
        const QString place = v.toString();
        if (!place.isEmpty() && place != QLatin1String("server") && place != QLatin1String("local"))
            refuse(kPlace, place,
                   QStringLiteral("нужно local или server; журнал ведётся на этом компьютере"));
        a.useServer = place == QLatin1String("server");
    });
    take(kHost, [&](const QVariant& v) { a.server.host = v.toString(); });
    take(kPort, [&](const QVariant& v) {
        if (!v.isValid())
            return;
        const QString text = v.toString();
        bool number = false;
        const int port = text.trimmed().toInt(&number);
        if (number && port >= 1 && port <= 65535)
            a.server.port = port;
        else
            refuse(kPort, text,
                   QStringLiteral("порт — целое число от 1 до 65535; взят порт %1")
                       .arg(a.server.port));
    });
    take(kDatabase, [&](const QVariant& v) { a.server.database = v.toString(); });
    take(kUser, [&](const QVariant& v) { a.server.user = v.toString(); });
    take(kService, [&](const QVariant& v) { a.server.service = v.toString(); });
    // The thresholds go together: a file edited by hand into ones that cannot be used changes
    // none of them.
    MarkThresholds marks = a.marks;
    const MarkThresholds defaults;
    QStringList markKeys;
    auto takeMark = [&](const QString& key, int& mark, int byDefault) {
        if (presentOnly && !s.contains(key))
            return;
        mark = s.value(key, byDefault).toInt();
        markKeys.append(key);
    };
    takeMark(kMarkThree, marks.forThree, defaults.forThree);
    takeMark(kMarkFour, marks.forFour, defaults.forFour);
    takeMark(kMarkFive, marks.forFive, defaults.forFive);
    if (!ThresholdsError(marks).isEmpty())
        return;
    a.marks = marks;
    if (found)
        found->append(markKeys);
}

} // namespace

bool AppSettings::JournalLocked() const {
    for (const QString& key : {kPlace, kHost, kPort, kDatabase, kUser, kService})
        if (IsLocked(key))
            return true;
    return false;
}

bool AppSettings::MarksLocked() const {
    for (const QString& key : {kMarkThree, kMarkFour, kMarkFive})
        if (IsLocked(key))
            return true;
    return false;
}

AppSettings AppSettings::Load(QStringList* problems) {
    QSettings user(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Examora"),
                   QStringLiteral("Examora"));
    // The user's own file alone first; the system-wide one then goes over it.
    user.setFallbacksEnabled(false);
    AppSettings a;
    readInto(user, a, false, nullptr, problems);
    const QSettings system(QSettings::IniFormat, QSettings::SystemScope, QStringLiteral("Examora"),
                           QStringLiteral("Examora"));
    readInto(system, a, true, &a.lockedKeys, problems);
    return a;
}

void AppSettings::Save() const {
    QSettings s(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Examora"),
                QStringLiteral("Examora"));
    s.setFallbacksEnabled(false);
    auto put = [&](const QString& key, const QVariant& value) {
        if (!IsLocked(key))
            s.setValue(key, value);
    };
    // Written only when set, so that a computer that never used them keeps its file as it was.
    auto putIf = [&](const QString& key, bool set, const QVariant& value) {
        if (set && !IsLocked(key))
            s.setValue(key, value);
        else
            s.remove(key);
    };
    put(kAskPupilName, askPupilName);
    putIf(kExamAlways, examMode, true);
    putIf(kPasswordHash, !teacherPasswordHash.isEmpty(), teacherPasswordHash);
    put(kPlace, useServer ? QStringLiteral("server") : QStringLiteral("local"));
    put(kHost, server.host);
    put(kPort, server.port);
    put(kDatabase, server.database);
    put(kUser, server.user);
    put(kService, server.service);
    put(kMarkThree, marks.forThree);
    put(kMarkFour, marks.forFour);
    put(kMarkFive, marks.forFive);
    s.sync();
}

} // namespace examora
