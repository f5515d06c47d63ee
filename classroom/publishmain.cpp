// SPDX-License-Identifier: GPL-3.0-or-later
// examora-publish: a test file to the class server, as "Опубликовать тест..." does it. A command
// of its own because it needs the database driver, and examora-tool stays free of Qt.
#include "classroomserver.h"
#include "examoraversion.h"
#include "publishedtest.h"

#include "nativefile.h"
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

using namespace examora;

namespace {

// Through the core's writer: a Windows console gets wide text, whatever its code page.
void say(native::Stream to, const QString& text) {
    native::WriteText(to, (text + QLatin1Char('\n')).toStdString());
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("examora-publish"));
    QCoreApplication::setApplicationVersion(QStringLiteral(EXAMORA_VERSION));
    // The parser's own words ("Usage", "Options") in Russian, like the rest.
    QTranslator qtTexts;
    if (qtTexts.load(QLocale(QLocale::Russian), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qtTexts);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Публикует тест на сервере журнала: вопросы, ответы и настройки экзамена. "
                       "Повторная публикация того же файла даёт новую версию. Пароль берётся из "
                       "~/.pgpass или из службы pg_service.conf."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Показать эту справку."));
    const QCommandLineOption title(QStringLiteral("title"),
                                   QStringLiteral("Название теста (по умолчанию имя файла)."),
                                   QStringLiteral("НАЗВАНИЕ"));
    const QCommandLineOption audience(
        QStringLiteral("class"),
        QStringLiteral("Только для класса: имя его роли на сервере (по умолчанию для всех)."),
        QStringLiteral("КЛАСС"));
    const QCommandLineOption attempts(
        QStringLiteral("attempts"),
        QStringLiteral("Сколько раз каждый ученик может пройти тест, от 1 до %1 (по умолчанию "
                       "без ограничения).")
            .arg(kMaxAttempts),
        QStringLiteral("ЧИСЛО"));
    const QCommandLineOption service(QStringLiteral("service"),
                                     QStringLiteral("Служба из pg_service.conf."),
                                     QStringLiteral("СЛУЖБА"));
    const QCommandLineOption host(QStringLiteral("host"), QStringLiteral("Сервер."),
                                  QStringLiteral("СЕРВЕР"));
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Порт (5432)."),
                                  QStringLiteral("ПОРТ"), QStringLiteral("5432"));
    const QCommandLineOption database(QStringLiteral("database"), QStringLiteral("База данных."),
                                      QStringLiteral("БАЗА"));
    const QCommandLineOption user(QStringLiteral("user"), QStringLiteral("Пользователь учителя."),
                                  QStringLiteral("ПОЛЬЗОВАТЕЛЬ"));
    const QCommandLineOption versionOption(QStringLiteral("version"),
                                           QStringLiteral("Показать версию программы."));
    parser.addOptions(
        {help, versionOption, title, audience, attempts, service, host, port, database, user});
    parser.addPositionalArgument(QStringLiteral("ФАЙЛ"), QStringLiteral("Тест (.exm)."));
    if (!parser.parse(QCoreApplication::arguments())) {
        say(native::Stream::Error,
            QStringLiteral("examora-publish: неизвестный или неполный параметр (%1)\n")
                    .arg(parser.errorText()) +
                parser.helpText());
        return 2;
    }
    if (parser.isSet(help)) {
        say(native::Stream::Output, parser.helpText());
        return 0;
    }
    if (parser.isSet(versionOption)) {
        say(native::Stream::Output,
            QStringLiteral("examora-publish ") + QCoreApplication::applicationVersion());
        return 0;
    }
    if (parser.positionalArguments().size() != 1) {
        say(native::Stream::Error,
            QStringLiteral("examora-publish: нужен ровно один файл теста\n") + parser.helpText());
        return 2;
    }
    bool portOk = false;
    ServerSettings server;
    server.service = parser.value(service);
    server.host = parser.value(host);
    server.port = parser.value(port).toInt(&portOk);
    server.database = parser.value(database);
    server.user = parser.value(user);
    if (!portOk || server.port <= 0 || server.port > 65535) {
        say(native::Stream::Error,
            QStringLiteral("examora-publish: неверный порт «%1»").arg(parser.value(port)));
        return 2;
    }

    int attemptCount = 0;
    if (parser.isSet(attempts)) {
        bool attemptsOk = false;
        attemptCount = parser.value(attempts).toInt(&attemptsOk);
        if (!attemptsOk || attemptCount < 1 || attemptCount > kMaxAttempts) {
            say(native::Stream::Error,
                QStringLiteral("examora-publish: число попыток «%1» не от 1 до %2")
                    .arg(parser.value(attempts))
                    .arg(kMaxAttempts));
            return 2;
        }
    }

    QString error;
    auto test = ReadTestToPublish(parser.positionalArguments().constFirst(), &error);
    if (!test) {
        say(native::Stream::Error, QStringLiteral("examora-publish: ") + error);
        return 2;
    }
    if (parser.isSet(title))
        test->title = parser.value(title);
    test->audience = parser.value(audience);
    test->attempts = attemptCount;
    auto connection = ClassroomServer::Open(server, &error);
    if (!connection) {
        say(native::Stream::Error, QStringLiteral("examora-publish: ") + error);
        return 1;
    }
    const int version = connection->publish(*test);
    if (version == 0) {
        say(native::Stream::Error,
            QStringLiteral("examora-publish: сервер не принял тест: ") + connection->lastError());
        return 1;
    }
    say(native::Stream::Output, QStringLiteral("Тест «%1» опубликован, версия %2, вопросов: %3.")
                                    .arg(test->title)
                                    .arg(version)
                                    .arg(test->questions.size()));
    return 0;
}
