#include "appsettings.h"

#include <QSettings>

namespace examora {
AppSettings AppSettings::Load() {
    QSettings s(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Examora"),
                QStringLiteral("Examora"));
    AppSettings a;
    a.askPupilName = s.value(QStringLiteral("Run/AskPupilName"), false).toBool();
    a.useServer = s.value(QStringLiteral("Journal/Place")).toString() == QLatin1String("server");
    a.server.host = s.value(QStringLiteral("Journal/Host")).toString();
    a.server.port = s.value(QStringLiteral("Journal/Port"), 5432).toInt();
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
