// SPDX-License-Identifier: GPL-3.0-or-later
#include "commandline.h"

#include "examoraversion.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>

namespace examora {

namespace {
constexpr int kUsageError = 2;

CommandLine usageError(const QString& text) {
    CommandLine c;
    c.run = false;
    c.exitStatus = kUsageError;
    c.error = QStringLiteral("Examora: %1\nСправка: Examora --help\n").arg(text);
    return c;
}
} // namespace

CommandLine ParseCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Тесты с выбором ответа: прохождение, создание и редактирование."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("файл"),
                                 QStringLiteral("Файл теста (.exm), открываемый при запуске."),
                                 QStringLiteral("[файл]"));
    // "-abc" is one unknown option, not three.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);

    if (!parser.parse(arguments))
        return usageError(parser.errorText());

    CommandLine c;
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
        c.run = false;
        c.output = parser.helpText();
        return c;
    }
    if (parser.isSet(version)) {
        c.run = false;
        c.output = QStringLiteral("Examora %1\n").arg(QStringLiteral(EXAMORA_VERSION));
        return c;
    }
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1)
        return usageError(QStringLiteral("можно открыть только один файл теста, а названо %1: %2")
                              .arg(files.size())
                              .arg(files.join(QStringLiteral(", "))));
    if (!files.isEmpty()) {
        if (files.front().isEmpty())
            return usageError(QStringLiteral("имя файла теста пустое"));
        c.testFile = QFileInfo(files.front()).absoluteFilePath();
    }
    return c;
}

} // namespace examora
