#include "desktophandler.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace examora {
namespace {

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

} // namespace
} // namespace examora
