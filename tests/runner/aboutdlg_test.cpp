// SPDX-License-Identifier: GPL-3.0-or-later
#include "aboutdlg.h"
#include "buildsettings.h"
#include "commandids.h"
#include "scriptedservices.h"

#include <QApplication>
#include <QDialog>
#include <QHelpEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolTip>
#include <gtest/gtest.h>

namespace examora {
namespace {

using test::ScriptedServices;

const QString kCaption = QStringLiteral("О программе Examora");
const QColor kLink(0, 0, 238);
const QColor kVisited(85, 26, 139);

QString tipShownFor(QWidget* w) {
    QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), w->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(w, &help);
    QString shown = QToolTip::isVisible() ? QToolTip::text() : QString();
    QToolTip::hideText();
    return shown;
}

QColor textColour(QWidget* w) {
    return w->palette().color(QPalette::WindowText);
}

class AboutDlgTest : public ::testing::Test {
  protected:
    ScriptedServices services;
    CAboutDlg dlg;

    void show() {
        dlg.Create();
        dlg.window()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg.window()));
    }
};

TEST_F(AboutDlgTest, ShowsProductLineNoticeAuthorLogoAndLinks) {
    show();
    EXPECT_EQ(dlg.window()->windowTitle(), kCaption);
    const Qt::WindowFlags flags = dlg.window()->windowFlags();
    EXPECT_FALSE(flags & Qt::WindowCloseButtonHint) << "no close box";
    EXPECT_FALSE(flags & Qt::WindowSystemMenuHint);

    QStringList texts;
    const QLabel* logo = nullptr;
    for (const QLabel* l : dlg.window()->findChildren<QLabel*>()) {
        if (!l->pixmap().isNull())
            logo = l;
        else
            texts << l->text();
    }
    for (const char* expected :
         {"Examora Version 2.0", "support by", build::kMakerNotice, build::kAuthorLine,
          build::kMakerWebAddress, build::kMakerMailAddress, build::kSupportWebAddress})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(expected))) << expected;
    ASSERT_NE(logo, nullptr) << "the maker's logo did not load";
    EXPECT_EQ(logo->pixmap().size(), QSize(88, 40));

    auto* ok = dlg.control<QPushButton>(IDOK);
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->text(), QStringLiteral("OK"));
    EXPECT_TRUE(ok->isDefault());
}

TEST_F(AboutDlgTest, LinksShowTheirTooltipsAndTakeTheSizeOfTheirText) {
    show();
    const struct {
        int id;
        QString tip;
    } links[] = {
        {IDC_MAKER_WEB, QStringLiteral("Visit ") + QString::fromUtf8(build::kMakerWebAddress + 7)},
        {IDC_MAKER_MAIL,
         QStringLiteral("E-mail ") + QString::fromUtf8(build::kMakerMailAddress + 7)},
        {IDC_SUPPORT_WEB,
         QStringLiteral("Visit ") + QString::fromUtf8(build::kSupportWebAddress + 7)},
    };
    for (const auto& link : links) {
        auto* label = dlg.control<QLabel>(link.id);
        ASSERT_NE(label, nullptr) << link.id;
        EXPECT_EQ(tipShownFor(label), link.tip) << link.id;
        EXPECT_EQ(textColour(label), kLink) << link.id;
        EXPECT_EQ(label->cursor().shape(), Qt::PointingHandCursor) << link.id;
        QFont underlined = label->font();
        underlined.setUnderline(true);
        const QFontMetrics fm(underlined);
        EXPECT_EQ(label->size(), QSize(fm.horizontalAdvance(label->text()), fm.height()))
            << link.id;
    }
}

TEST_F(AboutDlgTest, EscapeClosesItThoughItHasNoCloseBoxAndEnterIsOk) {
    for (const auto& [key, result] :
         {std::pair{Qt::Key_Escape, IDCANCEL}, {Qt::Key_Return, IDOK}}) {
        show();
        QTest::keyClick(dlg.window(), key);
        EXPECT_TRUE(dlg.isEnded()) << key;
        EXPECT_EQ(dlg.result(), result) << key;
        dlg.DestroyWindow();
    }
}

TEST_F(AboutDlgTest, VisitedColourStartsAfreshAtTheNextShowing) {
    QColor afterClick, nextShowing;
    services.expectModal(kCaption, [&](Dialog& d) {
        QTest::mouseClick(d.control(IDC_MAKER_WEB), Qt::LeftButton, {}, QPoint(2, 2));
        afterClick = textColour(d.control(IDC_MAKER_WEB));
        d.SendCommand(IDOK);
    });
    services.expectOpenUrl(true);
    services.expectModal(kCaption, [&](Dialog& d) {
        nextShowing = textColour(d.control(IDC_MAKER_WEB));
        d.SendCommand(IDOK);
    });
    ShowAboutDialog();
    EXPECT_EQ(services.asked()[1].text.toStdString(), build::kMakerWebAddress);
    ShowAboutDialog();
    EXPECT_EQ(afterClick, kVisited);
    EXPECT_EQ(nextShowing, kLink);
}

} // namespace
} // namespace examora
