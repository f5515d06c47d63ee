// SPDX-License-Identifier: GPL-3.0-or-later
#include "buildsettings.h"
#include "commandids.h"
#include "dataexchange.h"
#include "scriptedservices.h"
#include "supportdlg.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace examora {
namespace {

using test::ScriptedServices;

const QString kCaption = QStringLiteral("Examora ::: поддержка...");

class SupportDlgTest : public ::testing::Test {
  protected:
    ScriptedServices services;
    CSupportDlg dlg;

    QLineEdit* show(const std::string& address) {
        dlg.SetAddress(address);
        dlg.Create();
        dlg.window()->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dlg.window()));
        return dlg.control<QLineEdit>(IDC_SUPPORT_MAIL);
    }
};

TEST_F(SupportDlgTest, ShowsTheAddressAlreadyAtTheFirstShowing) {
    QString first, second;
    services.expectModal(kCaption, [&](Dialog& d) {
        first = d.control<QLineEdit>(IDC_SUPPORT_MAIL)->text();
        d.SendCommand(IDOK);
    });
    services.expectModal(kCaption, [&](Dialog& d) {
        second = d.control<QLineEdit>(IDC_SUPPORT_MAIL)->text();
        d.SendCommand(IDOK);
    });
    // As the main window does it: set the address, then show.
    dlg.SetAddress(build::kSupportMailAddress);
    EXPECT_EQ(dlg.DoModal(), IDOK);
    dlg.SetAddress("other@example.org");
    dlg.DoModal();
    EXPECT_EQ(first.toStdString(), build::kSupportMailAddress);
    EXPECT_EQ(second.toStdString(), "other@example.org");
    EXPECT_EQ(dlg.address(), "other@example.org") << "OK copies the unchanged field back";
}

TEST_F(SupportDlgTest, TellsHowToReachTheSupport) {
    show("help@example.org");
    EXPECT_EQ(dlg.window()->windowTitle(), kCaption);
    EXPECT_TRUE(dlg.window()->windowFlags() & Qt::WindowCloseButtonHint);
    QStringList texts;
    for (const QLabel* l : dlg.window()->findChildren<QLabel*>())
        texts << l->text();
    texts.sort();
    QStringList expected{
        QStringLiteral("E-MAIL:"),
        QStringLiteral("При Вашем желании, Вы можете подписаться на рассылку уведомлений о "
                       "выходе новых версий программы. "),
        QStringLiteral("А также задать любой интересующий Вас вопрос."),
        QStringLiteral("Для этого Вам необходимо знать только этот адрес:"),
    };
    expected.sort();
    EXPECT_EQ(texts, expected);
    EXPECT_EQ(ControlText(dlg.control(IDC_SUPPORT_MAIL_LABEL)), QStringLiteral("E-MAIL:"));
    auto* ok = dlg.control<QPushButton>(IDOK);
    ASSERT_NE(ok, nullptr);
    EXPECT_TRUE(ok->isDefault());
}

TEST_F(SupportDlgTest, AddressCanBeSelectedAndCopiedButNotChanged) {
    QLineEdit* edit = show("help@example.org");
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    QTest::keyClicks(edit, "xyz");
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClick(edit, Qt::Key_Delete);
    EXPECT_EQ(edit->text(), QStringLiteral("help@example.org"));

    QApplication::clipboard()->clear();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(edit->selectedText(), QStringLiteral("help@example.org"));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("help@example.org"));
    EXPECT_EQ(edit->focusPolicy(), Qt::StrongFocus) << "reachable with Tab";
}

TEST_F(SupportDlgTest, EscapeAndTheCloseBoxClose) {
    show("help@example.org");
    QTest::keyClick(dlg.window(), Qt::Key_Escape);
    EXPECT_TRUE(dlg.isEnded());
    EXPECT_EQ(dlg.result(), IDCANCEL);
    dlg.DestroyWindow();
    show("help@example.org");
    dlg.window()->close();
    EXPECT_TRUE(dlg.isEnded());
}

} // namespace
} // namespace examora
