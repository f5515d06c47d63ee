// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop.h"
#include "isolateddesktop.h"
#include "scriptedservices.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <vector>

namespace examora {
namespace {

using test::DesktopEntryText;
using test::IsolatedDesktop;
using test::kUserHtmlDefault;
using test::ScriptedServices;

std::string s(const QString& s) {
    return s.toStdString();
}

// Failures name the case instead of dumping its bytes.
template <class Case> void printCase(const Case& c, std::ostream* os) {
    *os << c.name;
}

// ---- Whether the desktop can open a link ----------------------------------------------------

// A PATH that holds only a stand-in xdg-mime answering every query with the given handler.
class FakeDesktop : public ::testing::Test {
  protected:
    QTemporaryDir bin;
    QByteArray savedPath = qgetenv("PATH");
    QByteArray savedBrowser = qgetenv("BROWSER");

    void SetUp() override {
        qputenv("PATH", QFile::encodeName(bin.path()));
        qunsetenv("BROWSER");
    }
    void TearDown() override {
        qputenv("PATH", savedPath);
        if (savedBrowser.isNull())
            qunsetenv("BROWSER");
        else
            qputenv("BROWSER", savedBrowser);
    }
    void answer(const char* handler) {
        QFile script(QDir(bin.path()).filePath(QStringLiteral("xdg-mime")));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(QByteArray("#!/bin/sh\necho '") + handler + "'\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
};

const QUrl kLinks[] = {QUrl(QStringLiteral("http://www.example.org")),
                       QUrl(QStringLiteral("mailto:info@example.org")),
                       QUrl::fromLocalFile(QStringLiteral("/tmp/help_edit.html"))};

TEST_F(FakeDesktop, NothingRegisteredMeansNothingCanOpen) {
    answer("");
    for (const QUrl& url : kLinks)
        EXPECT_FALSE(DesktopCanOpen(url)) << url.toString().toStdString();
}

TEST_F(FakeDesktop, ARegisteredHandlerOpens) {
    answer("browser.desktop");
    for (const QUrl& url : kLinks)
        EXPECT_TRUE(DesktopCanOpen(url)) << url.toString().toStdString();
}

TEST_F(FakeDesktop, TheBrowserSettingOpensWebLinks) {
    answer("");
    qputenv("BROWSER", "somebrowser");
    EXPECT_TRUE(DesktopCanOpen(kLinks[0]));
    EXPECT_FALSE(DesktopCanOpen(kLinks[1]));
}

TEST_F(FakeDesktop, WithoutXdgMimeTheOpenerIsLeftToTry) {
    for (const QUrl& url : kLinks)
        EXPECT_TRUE(DesktopCanOpen(url)) << url.toString().toStdString();
}

// ---- Launch rules that need no desktop ----------------------------------------------------

struct CutCase {
    const char* name;
    const char* command;
    const char* cut;
};
void PrintTo(const CutCase& c, std::ostream* os) {
    printCase(c, os);
}

class CommandTemplate : public ::testing::TestWithParam<CutCase> {};

TEST_P(CommandTemplate, IsCutAtThePlaceholder) {
    EXPECT_EQ(s(CutCommandTemplate(QString::fromUtf8(GetParam().command))), GetParam().cut);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CommandTemplate,
    ::testing::Values(
        // From the opening quote on everything goes; the blank before it stays.
        CutCase{"QuotedPlaceholder", "/opt/web/run \"%u\" --new-window", "/opt/web/run "},
        CutCase{"QuotedPlaceholderLast", "/opt/web/run \"%U\"", "/opt/web/run "},
        CutCase{"BarePlaceholder", "/opt/web/run %u --new-window", "/opt/web/run "},
        CutCase{"BareFileCode", "viewer --open %F", "viewer --open "},
        CutCase{"NoPlaceholder", "/opt/web/run --new-window", "/opt/web/run --new-window"},
        // The quoted form is looked for first, wherever the bare one stands.
        CutCase{"QuotedWinsOverEarlierBare", "run %f \"%u\" x", "run %f "},
        CutCase{"FirstBareOfTwo", "run %U %u", "run "},
        CutCase{"HalfQuotedIsBare", "run \"%u x", "run \""},
        CutCase{"EscapedPercentIsNoPlaceholder", "run --x=%%u", "run --x=%%u"},
        CutCase{"PlaceholderAfterEscapedPercent", "run %%%u", "run %%"},
        CutCase{"OtherFieldCodeIsNoPlaceholder", "run %i %c", "run %i %c"},
        CutCase{"Empty", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

struct SplitCase {
    const char* name;
    const char* exec;
    std::vector<const char*> words;
};
void PrintTo(const SplitCase& c, std::ostream* os) {
    printCase(c, os);
}

class ExecWords : public ::testing::TestWithParam<SplitCase> {};

TEST_P(ExecWords, FollowTheDesktopEntryQuoting) {
    QStringList expected;
    for (const char* w : GetParam().words)
        expected << QString::fromUtf8(w);
    EXPECT_EQ(SplitExecLine(QString::fromUtf8(GetParam().exec)), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExecWords,
    ::testing::Values(
        SplitCase{"Plain", "/usr/bin/web --new", {"/usr/bin/web", "--new"}},
        SplitCase{"RunsOfBlanks", "  web \t --new  ", {"web", "--new"}},
        SplitCase{
            "QuotedBlank", "\"/opt/My Web/run\" -p \"a b\"", {"/opt/My Web/run", "-p", "a b"}},
        SplitCase{"EscapesInQuotes", R"(run "a\"b\\c\$d\`e")", {"run", "a\"b\\c$d`e"}},
        SplitCase{"OtherBackslashStays", R"(run "a\nb")", {"run", "a\\nb"}},
        SplitCase{"EmptyQuotedWord", "run \"\"", {"run", ""}},
        SplitCase{"EscapedPercent", "run --p=100%%", {"run", "--p=100%"}},
        SplitCase{"FieldCodesDropped", "run %i %c %k x", {"run", "x"}},
        SplitCase{"UnterminatedQuote", "run \"abc", {}}, SplitCase{"Empty", "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

struct FailureCase {
    int code;
    const char* text;
};
void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.code;
}

class FailureMessage : public ::testing::TestWithParam<FailureCase> {};

TEST_P(FailureMessage, HeadingEmptyLineAndTheText) {
    EXPECT_EQ(s(LaunchFailureMessage(GetParam().code)),
              std::string("Unable to open hyperlink:\n\n") + GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, FailureMessage,
    ::testing::Values(
        FailureCase{0, "The operating system is out\nof memory or resources."},
        FailureCase{2, "The specified file was not found."},
        FailureCase{3, "The specified path was not found."},
        FailureCase{5, "The operating system denied\naccess to the specified file."},
        FailureCase{8, "There was not enough memory to complete the operation."},
        FailureCase{11, "The .EXE file is invalid\n(non-Win32 .EXE or error in .EXE image)."},
        FailureCase{26, "A sharing violation occurred. "},
        FailureCase{27, "The filename association is\nincomplete or invalid."},
        FailureCase{28,
                    "The DDE transaction could not\nbe completed because the request timed out."},
        FailureCase{29, "The DDE transaction failed."},
        FailureCase{30, "The DDE transaction could not\nbe completed because other DDE "
                        "transactions\nwere being processed."},
        FailureCase{31, "There is no application associated\nwith the given filename extension."},
        FailureCase{32, "The specified dynamic-link library was not found."},
        FailureCase{1, "Unknown Error (1) occurred."},
        FailureCase{4, "Unknown Error (4) occurred."},
        FailureCase{-7, "Unknown Error (-7) occurred."},
        FailureCase{33, "Unknown Error (33) occurred."}),
    [](const auto& info) {
        const int c = info.param.code;
        return (c < 0 ? "Minus" : "Code") + std::to_string(c < 0 ? -c : c);
    });

struct SchemeCase {
    const char* name;
    const char* target;
    bool opens;
};
void PrintTo(const SchemeCase& c, std::ostream* os) {
    printCase(c, os);
}

class LinkScheme : public ::testing::TestWithParam<SchemeCase> {};

TEST_P(LinkScheme, OnlyWebAndMailOpen) {
    EXPECT_EQ(IsOpenableLink(QString::fromUtf8(GetParam().target)), GetParam().opens);
}

INSTANTIATE_TEST_SUITE_P(Cases, LinkScheme,
                         ::testing::Values(SchemeCase{"Http", "http://www.example.org/a?b=c", true},
                                           SchemeCase{"Https", "https://example.org", true},
                                           SchemeCase{"SchemeInCapitals", "HTTP://EXAMPLE.ORG",
                                                      true},
                                           SchemeCase{"Mailto", "mailto:info@example.org", true},
                                           SchemeCase{"File", "file:///etc/passwd", false},
                                           SchemeCase{"Ftp", "ftp://example.org", false},
                                           SchemeCase{"Script", "javascript:alert(1)", false},
                                           SchemeCase{"NoScheme", "www.example.org", false},
                                           SchemeCase{"LocalPath", "/usr/bin/xterm", false},
                                           SchemeCase{"OptionLike", "--help", false},
                                           SchemeCase{"HttpWithoutHost", "http://", false},
                                           SchemeCase{"MailtoWithoutAddress", "mailto:", false},
                                           SchemeCase{"Empty", "", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The desktop's HTML handler -------------------------------------------------------------

struct HandlerCase {
    const char* name;
    std::vector<std::pair<const char*, QByteArray>> files;
    const char* desktop; // XDG_CURRENT_DESKTOP, or nullptr
    const char* exec;    // what the lookup finds; "" for nothing
};
void PrintTo(const HandlerCase& c, std::ostream* os) {
    printCase(c, os);
}

class HtmlHandler : public ::testing::TestWithParam<HandlerCase> {};

TEST_P(HtmlHandler, IsTheFirstListedEntryThatExists) {
    IsolatedDesktop desktop;
    for (const auto& [file, content] : GetParam().files)
        desktop.write(QString::fromUtf8(file), content);
    if (GetParam().desktop)
        qputenv("XDG_CURRENT_DESKTOP", GetParam().desktop);
    EXPECT_EQ(s(DefaultHandlerExec(QStringLiteral("text/html"))), GetParam().exec);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HtmlHandler,
    ::testing::Values(
        HandlerCase{"NothingConfigured", {}, nullptr, ""},
        HandlerCase{"UserChoice",
                    {{"config/mimeapps.list", kUserHtmlDefault},
                     {"data/applications/user.desktop", DesktopEntryText("user-web %u")}},
                    nullptr,
                    "user-web %u"},
        HandlerCase{"UserChoiceBeforeSystem",
                    {{"config/mimeapps.list", kUserHtmlDefault},
                     {"etc/mimeapps.list", "[Default Applications]\ntext/html=system.desktop\n"},
                     {"share/applications/system.desktop", DesktopEntryText("system-web %u")},
                     {"share/applications/user.desktop", DesktopEntryText("user-web %u")}},
                    nullptr,
                    "user-web %u"},
        HandlerCase{"MissingEntrySkipped",
                    {{"config/mimeapps.list",
                      "[Default Applications]\ntext/html=gone.desktop;second.desktop;\n"},
                     {"share/applications/second.desktop", DesktopEntryText("second-web %U")}},
                    nullptr,
                    "second-web %U"},
        HandlerCase{"HiddenEntrySkipped",
                    {{"config/mimeapps.list",
                      "[Default Applications]\ntext/html=hidden.desktop;second.desktop;\n"},
                     {"share/applications/hidden.desktop",
                      DesktopEntryText("hidden-web %u") + "Hidden=true\n"},
                     {"share/applications/second.desktop", DesktopEntryText("second-web %U")}},
                    nullptr,
                    "second-web %U"},
        HandlerCase{"OtherTypeIgnored",
                    {{"config/mimeapps.list", "[Default Applications]\ntext/plain=user.desktop\n"},
                     {"data/applications/user.desktop", DesktopEntryText("user-web %u")}},
                    nullptr,
                    ""},
        HandlerCase{"OtherGroupIgnored",
                    {{"config/mimeapps.list", "[Removed Associations]\ntext/html=user.desktop\n"},
                     {"data/applications/user.desktop", DesktopEntryText("user-web %u")}},
                    nullptr,
                    ""},
        HandlerCase{
            "DesktopSpecificListFirst",
            {{"config/mimeapps.list", kUserHtmlDefault},
             {"config/lab-mimeapps.list", "[Default Applications]\ntext/html=lab.desktop\n"},
             {"data/applications/user.desktop", DesktopEntryText("user-web %u")},
             {"data/applications/lab.desktop", DesktopEntryText("lab-web %u")}},
            "Lab",
            "lab-web %u"},
        HandlerCase{"AddedAssociationAfterDefaults",
                    {{"config/mimeapps.list", "[Added Associations]\ntext/html=user.desktop;\n"},
                     {"data/applications/user.desktop", DesktopEntryText("user-web %u")}},
                    nullptr,
                    "user-web %u"},
        HandlerCase{
            "InstalledProgramsCache",
            {{"share/applications/mimeinfo.cache", "[MIME Cache]\ntext/html=cached.desktop;\n"},
             {"share/applications/cached.desktop", DesktopEntryText("cached-web %F")}},
            nullptr,
            "cached-web %F"},
        HandlerCase{
            "VendorFolder",
            {{"config/mimeapps.list", "[Default Applications]\ntext/html=acme-web.desktop\n"},
             {"share/applications/acme/web.desktop", DesktopEntryText("acme %u")}},
            nullptr,
            "acme %u"},
        HandlerCase{"StringEscapes",
                    {{"config/mimeapps.list", kUserHtmlDefault},
                     {"data/applications/user.desktop",
                      DesktopEntryText(R"("/opt/My\sWeb/run" "a\\\\b" %u)")}},
                    nullptr,
                    R"("/opt/My Web/run" "a\\b" %u)"}),
    [](const auto& info) { return std::string(info.param.name); });

class LaunchLinkTest : public ::testing::Test {
  protected:
    IsolatedDesktop desktop;
    ScriptedServices services;

    void installHandler(const char* exec) {
        desktop.write(QStringLiteral("config/mimeapps.list"), kUserHtmlDefault);
        desktop.write(QStringLiteral("data/applications/user.desktop"), DesktopEntryText(exec));
    }
};

TEST_F(LaunchLinkTest, TheDesktopOpensTheTargetFirst) {
    installHandler("user-web %u");
    services.expectOpenUrl(true);
    EXPECT_TRUE(LaunchSucceeded(LaunchLink(QStringLiteral("http://www.example.org/a"))));
    ASSERT_EQ(services.asked().size(), 1u);
    EXPECT_EQ(s(services.last().text), "http://www.example.org/a");
}

TEST_F(LaunchLinkTest, RefusedByTheDesktopStartsTheHtmlHandler) {
    installHandler(R"("/opt/My Web/run" --profile "a b" "%u" --new-window)");
    services.expectOpenUrl(false);
    services.expectStartProgram(true);
    // A blank in the target cannot split it: it goes as one argument of its own.
    const QString target = QStringLiteral("http://example.org/a b;ls");
    EXPECT_TRUE(LaunchSucceeded(LaunchLink(target)));
    ASSERT_EQ(services.asked().size(), 2u);
    EXPECT_EQ(s(services.last().text), "/opt/My Web/run");
    EXPECT_EQ(services.last().arguments,
              (QStringList{QStringLiteral("--profile"), QStringLiteral("a b"), target}));
}

TEST_F(LaunchLinkTest, HandlerThatCannotStartReportsFileNotFound) {
    installHandler("/nowhere/web %u");
    services.expectOpenUrl(false);
    services.expectStartProgram(false);
    EXPECT_EQ(LaunchLink(QStringLiteral("mailto:info@example.org")), launch::FileNotFound);
}

TEST_F(LaunchLinkTest, WithoutAHandlerTheDesktopsRefusalIsReported) {
    services.expectOpenUrl(false);
    EXPECT_EQ(LaunchLink(QStringLiteral("http://www.example.org")), launch::NoAssociation);
}

TEST_F(LaunchLinkTest, UnreadableHandlerCommandIsTheDesktopsRefusal) {
    installHandler("\"/opt/web/run %u");
    services.expectOpenUrl(false);
    EXPECT_EQ(LaunchLink(QStringLiteral("http://www.example.org")), launch::NoAssociation);
}

TEST_F(LaunchLinkTest, OtherSchemesAreRefusedWithoutAskingTheDesktop) {
    installHandler("user-web %u");
    for (const char* target : {"file:///etc/passwd", "/usr/bin/xterm", "javascript:alert(1)"}) {
        EXPECT_EQ(LaunchLink(QString::fromUtf8(target)), launch::AccessDenied) << target;
    }
    EXPECT_TRUE(services.asked().empty());
}

} // namespace
} // namespace examora
