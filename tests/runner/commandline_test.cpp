// SPDX-License-Identifier: GPL-3.0-or-later
#include "commandids.h"
#include "commandline.h"
#include "dialog.h"
#include "examoraapp.h"
#include "examoraversion.h"
#include "runnerids.h"
#include "runnertesthelpers.h"
#include "scriptedservices.h"
#include "services.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace examora {
namespace {

struct LineCase {
    const char* name;
    QStringList arguments;
    bool run;
    int exitStatus;
    const char* outputHas; // in standard output, or nullptr
    const char* errorHas;  // in standard error, or nullptr
};

class ParseCommandLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(ParseCommandLineTest, DecidesWhatTheProgramDoes) {
    const LineCase& c = GetParam();
    QStringList arguments{QStringLiteral("Examora")};
    arguments += c.arguments;
    const CommandLine line = ParseCommandLine(arguments);
    EXPECT_EQ(line.run, c.run);
    EXPECT_EQ(line.exitStatus, c.exitStatus);
    if (c.outputHas) {
        EXPECT_TRUE(line.output.contains(QString::fromUtf8(c.outputHas)))
            << line.output.toStdString();
    } else {
        EXPECT_TRUE(line.output.isEmpty()) << line.output.toStdString();
    }
    if (c.errorHas) {
        EXPECT_TRUE(line.error.contains(QString::fromUtf8(c.errorHas))) << line.error.toStdString();
        EXPECT_TRUE(line.error.contains(QStringLiteral("--help")));
    } else {
        EXPECT_TRUE(line.error.isEmpty()) << line.error.toStdString();
    }
    if (!c.run) {
        EXPECT_TRUE(line.testFile.isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParseCommandLineTest,
    ::testing::Values(
        LineCase{"Nothing", {}, true, 0, nullptr, nullptr},
        LineCase{"OneFile", {QStringLiteral("a.exm")}, true, 0, nullptr, nullptr},
        LineCase{"Help", {QStringLiteral("--help")}, false, 0, "--version", nullptr},
        LineCase{"ShortHelp", {QStringLiteral("-h")}, false, 0, "--help", nullptr},
        LineCase{"HelpAll", {QStringLiteral("--help-all")}, false, 0, "--help", nullptr},
        LineCase{"Version",
                 {QStringLiteral("--version")},
                 false,
                 0,
                 "Examora " EXAMORA_VERSION "\n",
                 nullptr},
        LineCase{"HelpWinsOverAFile",
                 {QStringLiteral("a.exm"), QStringLiteral("--help")},
                 false,
                 0,
                 "--version",
                 nullptr},
        LineCase{"UnknownLongOption",
                 {QStringLiteral("--full-screen")},
                 false,
                 2,
                 nullptr,
                 "full-screen"},
        LineCase{"UnknownShortOption",
                 {QStringLiteral("-x"), QStringLiteral("a.exm")},
                 false,
                 2,
                 nullptr,
                 "Examora: "},
        LineCase{"OptionWithAValue", {QStringLiteral("--version=3")}, false, 2, nullptr, "version"},
        LineCase{"TwoFiles",
                 {QStringLiteral("a.exm"), QStringLiteral("b.exm")},
                 false,
                 2,
                 nullptr,
                 "только один файл теста, а названо 2: a.exm, b.exm"},
        LineCase{"EmptyName", {QString()}, false, 2, nullptr, "пустое"}),
    [](const auto& info) { return std::string(info.param.name); });

// A name after "--" is a file even when it looks like an option; a relative name is taken from
// the current folder.
TEST(ParseCommandLine, FileNamesAreMadeAbsolute) {
    const CommandLine line = ParseCommandLine(
        {QStringLiteral("Examora"), QStringLiteral("--"), QStringLiteral("-a.exm")});
    ASSERT_TRUE(line.run);
    EXPECT_EQ(line.testFile, QDir::current().absoluteFilePath(QStringLiteral("-a.exm")));
}

// The real program prints and ends without needing a window system.
TEST(ExamoraProgram, PrintsAndEndsWithoutAWindow) {
    struct Case {
        QStringList arguments;
        int exitStatus;
        const char* outputHas;
        const char* errorHas;
    };
    const Case cases[] = {
        {{QStringLiteral("--help")}, 0, "[файл]", nullptr},
        {{QStringLiteral("--version")}, 0, "Examora " EXAMORA_VERSION, nullptr},
        {{QStringLiteral("--bogus")}, 2, nullptr, "bogus"},
        {{QStringLiteral("one.exm"), QStringLiteral("two.exm")}, 2, nullptr, "только один"},
    };
    for (const Case& c : cases) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(EXAMORA_PROGRAM), c.arguments);
        ASSERT_TRUE(p.waitForFinished(30000)) << c.arguments.join(' ').toStdString();
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        const QString err = QString::fromUtf8(p.readAllStandardError());
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << err.toStdString();
        EXPECT_EQ(p.exitCode(), c.exitStatus) << err.toStdString();
        if (c.outputHas) {
            EXPECT_TRUE(out.contains(QString::fromUtf8(c.outputHas))) << out.toStdString();
        }
        if (c.errorHas) {
            EXPECT_TRUE(err.contains(QString::fromUtf8(c.errorHas))) << err.toStdString();
        }
    }
}

QString fieldText(Dialog& d, int id) {
    return d.control<QPlainTextEdit>(id)->toPlainText();
}

// A test named at start is open once the window is up, as after "Начало".
TEST(ExamoraApp, OpensTheTestNamedAtStart) {
    const QString path = test::ExamplePath("capitals.exm");
    test::ScriptedServices services;
    QString fileName, total, question;
    services.expectModal(QStringLiteral("Examora v" EXAMORA_VERSION), [&](Dialog& d) {
        EXPECT_TRUE(fieldText(d, IDC_FILENAME).isEmpty()) << "opened before the window was up";
        QCoreApplication::processEvents();
        fileName = fieldText(d, IDC_FILENAME);
        total = fieldText(d, IDC_TOTAL);
        question = fieldText(d, IDC_QUESTION);
        d.SendCommand(IDOK);
    });
    CExamoraApp app;
    EXPECT_EQ(app.InitInstance(path), 0);
    EXPECT_EQ(fileName, QStringLiteral("capitals.exm"));
    EXPECT_NE(total, QStringLiteral("0"));
    EXPECT_FALSE(question.isEmpty());
    EXPECT_TRUE(services.allAnswered());
}

// A name that is no readable test gets the file-error box over the open window, which then
// shows its start state.
TEST(ExamoraApp, ATestThatCannotBeReadAtStartIsAFileError) {
    QTemporaryDir dir;
    const QString missing = QDir(dir.path()).filePath(QStringLiteral("missing.exm"));
    for (const QString& path : {dir.path(), missing}) {
        test::ScriptedServices services;
        QString fileName, info;
        services.expectModal(QStringLiteral("Examora v" EXAMORA_VERSION), [&](Dialog& d) {
            QCoreApplication::processEvents();
            fileName = fieldText(d, IDC_FILENAME);
            info = fieldText(d, IDC_INFO);
            d.SendCommand(IDOK);
        });
        services.expectFileError(NativePath(path));
        CExamoraApp app;
        EXPECT_EQ(app.InitInstance(path), 0);
        EXPECT_TRUE(services.allAnswered()) << path.toStdString();
        EXPECT_TRUE(fileName.isEmpty());
        EXPECT_EQ(info, QStringLiteral("Для начала работы программы загрузите файл тестов!"));
    }
}

} // namespace
} // namespace examora
