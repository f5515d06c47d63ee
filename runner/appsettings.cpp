#include "appsettings.h"

#include <QSettings>

namespace examora {
AppSettings AppSettings::Load(QStringList* problems) {
    QSettings s(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Examora"),
                QStringLiteral("Examora"));
    AppSettings a;
    auto refuse = [&](const QString& key, const QString& value, const QString& rule) {
        if (problems)
            *problems << QStringLiteral("В файле настроек «%1» значение %2 = «%3» не годится "
                                        "(%4): оно не используется, исправьте его в "
                                        "«Настройки...»")
                             .arg(s.fileName(), key, value, rule);
    };
    a.askPupilName = s.value(QStringLiteral("Run/AskPupilName"), false).toBool();
    const QString place = s.value(QStringLiteral("Journal/Place")).toString();
    if (!place.isEmpty() && place != QLatin1String("server") && place != QLatin1String("local"))
        refuse(QStringLiteral("Journal/Place"), place,
               QStringLiteral("нужно local или server; журнал ведётся на этом компьютере"));
    a.useServer = place == QLatin1String("server");
    a.server.host = s.value(QStringLiteral("Journal/Host")).toString();
    if (s.contains(QStringLiteral("Journal/Port"))) {
        const QString text = s.value(QStringLiteral("Journal/Port")).toString();
        bool number = false;
        const int port = text.trimmed().toInt(&number);
        if (number && port >= 1 && port <= 65535)
            a.server.port = port;
        else
            refuse(QStringLiteral("Journal/Port"), text,
                   QStringLiteral("порт — целое число от 1 до 65535; взят порт %1")
                       .arg(a.server.port));
    }
    a.server.database = s.value(QStringLiteral("Journal/Database")).toString();
    a.server.user = s.value(QStringLiteral("Journal/User")).toString();
    a.server.service = s.value(QStringLiteral("Journal/Service")).toString();
    const MarkThresholds marks{s.value(QStringLiteral("Marks/Three"), a.marks.forThree).toInt(),
                               s.value(QStringLiteral("Marks/Four"), a.marks.forFour).toInt(),
                               s.value(QStringLiteral("Marks/Five"), a.marks.forFive).toInt()};
    // A file edited by hand into thresholds that cannot be used gives the defaults.
    if (ThresholdsError(marks).isEmpty())
        a.marks = marks;
    return a;
}

void AppSettings::Save() const {
    QSettings s(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Examora"),
                QStringLiteral("Examora"));
    s.setValue(QStringLiteral("Run/AskPupilName"), askPupilName);
    s.setValue(QStringLiteral("Journal/Place"),
               useServer ? QStringLiteral("server") : QStringLiteral("local"));
    s.setValue(QStringLiteral("Journal/Host"), server.host);
    s.setValue(QStringLiteral("Journal/Port"), server.port);
    s.setValue(QStringLiteral("Journal/Database"), server.database);
    s.setValue(QStringLiteral("Journal/User"), server.user);
    s.setValue(QStringLiteral("Journal/Service"), server.service);
    s.setValue(QStringLiteral("Marks/Three"), marks.forThree);
    s.setValue(QStringLiteral("Marks/Four"), marks.forFour);
    s.setValue(QStringLiteral("Marks/Five"), marks.forFive);
    s.sync();
}

} // namespace examora
