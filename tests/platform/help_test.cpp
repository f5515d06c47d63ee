// SPDX-License-Identifier: GPL-3.0-or-later
#include "helpfile.h"
#include "helpwindow.h"
#include "scriptedservices.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <gtest/gtest.h>

namespace examora {
namespace {

using Kind = test::ScriptedServices::Kind;

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QString installedPage(const QString& name) {
    for (const QString& folder : HelpFolders())
        if (QFileInfo(QDir(folder), name).isFile())
            return QFileInfo(QDir(folder), name).absoluteFilePath();
    return {};
}

struct HelpCase {
    const char* name;
    const char* fileName;    // asked for
    const char* hereFile;    // lies in the current folder, or nullptr
    std::vector<bool> opens; // the desktop's answer to each open, in order
    // What is asked, in order: 'h' the current folder's file opened, 'i' the installed page
    // opened, 'H' / 'I' the help window on either, 'w' the warning.
    const char* asked;
};

class OpenHelpFileTest : public ::testing::TestWithParam<HelpCase> {
  protected:
    QTemporaryDir dir;
    QString previous = QDir::currentPath();
    void SetUp() override { QDir::setCurrent(dir.path()); }
    void TearDown() override { QDir::setCurrent(previous); }
};

TEST_P(OpenHelpFileTest, TriesTheDesktopThenShowsThePageItself) {
    const HelpCase& c = GetParam();
    const QString here =
        c.hereFile ? QDir(dir.path()).filePath(QString::fromLatin1(c.hereFile)) : QString();
    if (c.hereFile)
        writeFile(here, "<html><title>x</title></html>");
    const QString installed =
        installedPage(QFileInfo(QString::fromLatin1(c.fileName)).completeBaseName() + ".html");

    test::ScriptedServices s;
    size_t answer = 0;
    for (const char* a = c.asked; *a; ++a) {
        if (*a == 'h' || *a == 'i')
            s.expectOpenUrl(c.opens.at(answer++));
        else if (*a == 'H' || *a == 'I')
            s.expectHelpWindow();
        else
            s.expectWarning(QStringLiteral("Справка не найдена: файла %1 нет ни в текущей папке, "
                                           "ни среди страниц справки программы.")
                                .arg(QString::fromLatin1(c.fileName)));
    }
    OpenHelpFile(QString::fromLatin1(c.fileName));

    ASSERT_EQ(s.asked().size(), strlen(c.asked));
    for (size_t i = 0; i < s.asked().size(); ++i) {
        const char a = c.asked[i];
        if (a == 'w')
            continue;
        const QString expected =
            QUrl::fromLocalFile((a == 'h' || a == 'H') ? here : installed).toString();
        EXPECT_EQ(s.asked()[i].kind, (a == 'h' || a == 'i') ? Kind::OpenUrl : Kind::HelpWindow);
        EXPECT_EQ(s.asked()[i].text, expected) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OpenHelpFileTest,
    ::testing::Values(
        HelpCase{"HereOpens", "help_edit.chm", "help_edit.chm", {true}, "h"},
        HelpCase{
            "HereRefusedInstalledOpens", "help_edit.chm", "help_edit.chm", {false, true}, "hi"},
        HelpCase{"NothingOpensEither", "help_edit.chm", "help_edit.chm", {false, false}, "hiI"},
        HelpCase{"InstalledOpens", "helppollivex.chm", nullptr, {true}, "i"},
        HelpCase{"InstalledRefused", "help_creat.chm", nullptr, {false}, "iI"},
        HelpCase{"OnlyAPageHere", "own_help.html", "own_help.html", {false}, "hH"},
        HelpCase{"OnlyAnUnshowableFileHere", "own_help.chm", "own_help.chm", {false}, "hw"},
        HelpCase{"NothingAnywhere", "no_such_help_file.chm", nullptr, {}, "w"}),
    [](const auto& info) { return std::string(info.param.name); });

// The program's own window: the page with its title, links followed inside it, back and
// forward.
TEST(HelpWindow, ShowsThePageAndFollowsItsLinks) {
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("first.html"));
    const QString second = dir.filePath(QStringLiteral("second.html"));
    writeFile(first, "<html><head><title>Первая</title></head><body>"
                     "<p><a href=\"second.html#part\">дальше</a></p></body></html>");
    writeFile(second, "<html><head><title>Вторая</title></head><body><p>текст</p>"
                      "<h2><a name=\"part\">Раздел</a></h2></body></html>");

    HelpWindow w;
    w.showPage(QUrl::fromLocalFile(first));
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Первая"));
    EXPECT_TRUE(w.browser()->toPlainText().contains(QStringLiteral("дальше")));

    // The keyboard reaches the link: Tab selects it, Enter follows it.
    w.browser()->setFocus();
    QTest::keyClick(w.browser(), Qt::Key_Tab);
    QTest::keyClick(w.browser(), Qt::Key_Return);
    EXPECT_EQ(w.browser()->source().toLocalFile(), second);
    EXPECT_EQ(w.browser()->source().fragment(), QStringLiteral("part"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Вторая"));

    auto buttons = w.findChildren<QPushButton*>();
    auto button = [&](const QString& text) {
        for (QPushButton* b : buttons)
            if (b->text() == text)
                return b;
        return static_cast<QPushButton*>(nullptr);
    };
    ASSERT_TRUE(button(QStringLiteral("Назад")));
    ASSERT_TRUE(button(QStringLiteral("Назад"))->isEnabled());
    QTest::mouseClick(button(QStringLiteral("Назад")), Qt::LeftButton);
    EXPECT_EQ(w.browser()->source().toLocalFile(), first);
    EXPECT_TRUE(button(QStringLiteral("Вперед"))->isEnabled());
}

// A web link in a help page goes to the desktop, and the page stays.
TEST(HelpWindow, AWebLinkGoesToTheDesktop) {
    QTemporaryDir dir;
    const QString page = dir.filePath(QStringLiteral("page.html"));
    writeFile(page, "<html><body><a href=\"http://www.example.org/\">сайт</a></body></html>");
    HelpWindow w;
    w.showPage(QUrl::fromLocalFile(page));
    test::ScriptedServices s;
    s.expectOpenUrl(true);
    emit w.browser()->anchorClicked(QUrl(QStringLiteral("http://www.example.org/")));
    EXPECT_EQ(s.last().text, QStringLiteral("http://www.example.org/"));
    EXPECT_EQ(w.browser()->source().toLocalFile(), page);
}

// Opened for a dialog, the window belongs to it, so a modal dialog does not block it.
TEST(HelpWindow, OpenedForADialogBelongsToIt) {
    QWidget owner;
    owner.show();
    const QString page = installedPage(QStringLiteral("helppollivex.html"));
    ASSERT_FALSE(page.isEmpty());
    HelpWindow* w = HelpWindow::open(&owner, QUrl::fromLocalFile(page));
    EXPECT_EQ(w->parentWidget(), &owner);
    EXPECT_TRUE(w->isWindow());
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Examora: как пройти тест"));
}

// Every link between the program's help pages leads to a page that is there and, with a
// fragment, to a heading on it: a page or heading renamed would otherwise leave a dead link.
TEST(HelpPages, EveryLinkBetweenThemLeadsSomewhere) {
    const QString main = installedPage(QStringLiteral("helppollivex.html"));
    ASSERT_FALSE(main.isEmpty());
    const QDir folder = QFileInfo(main).dir();
    const QRegularExpression href(QStringLiteral("href=\"([^\"]*)\""));
    QStringList dead;
    int followed = 0;
    for (const QString& name : folder.entryList({QStringLiteral("*.html")}, QDir::Files)) {
        QFile page(folder.filePath(name));
        ASSERT_TRUE(page.open(QIODevice::ReadOnly)) << name.toStdString();
        const QString text = QString::fromUtf8(page.readAll());
        for (const QRegularExpressionMatch& m : href.globalMatch(text)) {
            const QUrl link(m.captured(1));
            if (!link.scheme().isEmpty())
                continue; // the web and mail are the desktop's to open
            ++followed;
            const QString target = link.path().isEmpty() ? name : link.path();
            QFile linked(folder.filePath(target));
            if (!linked.open(QIODevice::ReadOnly)) {
                dead << name + QStringLiteral(" → ") + m.captured(1);
                continue;
            }
            const QString fragment = link.fragment();
            const QString body = QString::fromUtf8(linked.readAll());
            if (!fragment.isEmpty() && !body.contains(QStringLiteral("id=\"%1\"").arg(fragment)) &&
                !body.contains(QStringLiteral("name=\"%1\"").arg(fragment)))
                dead << name + QStringLiteral(" → ") + m.captured(1);
        }
    }
    EXPECT_GT(followed, 0);
    EXPECT_TRUE(dead.isEmpty()) << dead.join(QStringLiteral("\n")).toStdString();
}

} // namespace
} // namespace examora
