#include "appsettings.h"

#include <QSettings>

namespace examora {
AppSettings AppSettings::Load() {
    QSettings s(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Examora"),
                QStringLiteral("Examora"));
    AppSettings a;
    a.askPupilName = s.value(QStringLiteral("Run/AskPupilName"), false).toBool();
    a.examMode = s.value(QStringLiteral("Exam/Always"), false).toBool();
    a.useServer = s.value(QStringLiteral("Journal/Place")).toString() == QLatin1String("server");
    a.server.host = s.value(QStringLiteral("Journal/Host")).toString();
    a.server.port = s.value(QStringLiteral("Journal/Port"), 5432).toInt();
    a.server.database = s.value(QStringLiteral("Journal/Database")).toString();
    a.server.user = s.value(QStringLiteral("Journal/User")).toString();
    a.server.service = s.value(QStringLiteral("Journal/Service")).toString();
    return a;
}

void AppSettings::Save() const {
    QSettings s(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Examora"),
                QStringLiteral("Examora"));
    s.setValue(QStringLiteral("Run/AskPupilName"), askPupilName);
    // Written only when on, so that a computer that never used exam mode keeps its file.
    if (examMode)
        s.setValue(QStringLiteral("Exam/Always"), true);
    else
        s.remove(QStringLiteral("Exam/Always"));
    s.setValue(QStringLiteral("Journal/Place"),
               useServer ? QStringLiteral("server") : QStringLiteral("local"));
    s.setValue(QStringLiteral("Journal/Host"), server.host);
    s.setValue(QStringLiteral("Journal/Port"), server.port);
    s.setValue(QStringLiteral("Journal/Database"), server.database);
    s.setValue(QStringLiteral("Journal/User"), server.user);
    s.setValue(QStringLiteral("Journal/Service"), server.service);
    s.sync();
}

} // namespace examora
