// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop.h"
#include "isolateddesktop.h"
#include "linklabel.h"
#include "linkrules.h"
#include "scriptedservices.h"

#include <QApplication>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>
#include <QTimerEvent>
#include <QToolTip>
#include <gtest/gtest.h>
#include <memory>

namespace examora {
namespace {

using test::DesktopEntryText;
using test::IsolatedDesktop;
using test::kUserHtmlDefault;
using test::ScriptedServices;

std::string s(const QString& s) {
    return s.toStdString();
}

// ---- Texts that need no window --------------------------------------------------------------

struct TextCase {
    const char* name;
    const char* in;
    const char* out;
};

// Failures name the case instead of dumping its bytes.
template <class Case> void printCase(const Case& c, std::ostream* os) {
    *os << c.name;
}
void PrintTo(const TextCase& c, std::ostream* os) {
    printCase(c, os);
}

std::string caseName(const ::testing::TestParamInfo<TextCase>& info) {
    return info.param.name;
}

class LinkTargetRule : public ::testing::TestWithParam<TextCase> {};

TEST_P(LinkTargetRule, WwwGetsHttpInFront) {
    EXPECT_EQ(s(LinkTarget(QString::fromUtf8(GetParam().in))), GetParam().out);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LinkTargetRule,
    ::testing::Values(TextCase{"LowerCase", "www.example.org", "http://www.example.org"},
                      TextCase{"Capitals", "WWW.EXAMPLE.ORG", "http://WWW.EXAMPLE.ORG"},
                      TextCase{"MixedCase", "wWw.example.org", "http://wWw.example.org"},
                      TextCase{"WwwAlone", "www.", "http://www."},
                      TextCase{"NoDotAfterWww", "wwwexample.org", "wwwexample.org"},
                      TextCase{"AlreadyHttp", "http://www.example.org", "http://www.example.org"},
                      TextCase{"Mail", "mailto:info@example.org", "mailto:info@example.org"},
                      TextCase{"Short", "ww.", "ww."}, TextCase{"Empty", "", ""}),
    caseName);

class TipText : public ::testing::TestWithParam<TextCase> {};

TEST_P(TipText, NamesTheTarget) {
    EXPECT_EQ(s(MakeTipText(QString::fromUtf8(GetParam().in))), GetParam().out);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TipText,
    ::testing::Values(TextCase{"Http", "http://www.example.org", "Visit www.example.org"},
                      // The prefix test ignores case and the seven characters go whatever theirs.
                      TextCase{"HttpInCapitals", "HTTP://WWW.EXAMPLE.ORG", "Visit WWW.EXAMPLE.ORG"},
                      TextCase{"Mailto", "mailto:info@example.org", "E-mail info@example.org"},
                      TextCase{"MailtoInCapitals", "MAILTO:info@example.org",
                               "E-mail info@example.org"},
                      TextCase{"HttpAlone", "http://", "Visit "},
                      TextCase{"Https", "https://example.org", "https://example.org"},
                      TextCase{"OtherScheme", "ftp://example.org", "ftp://example.org"},
                      TextCase{"NoScheme", "example.org", "example.org"},
                      TextCase{"ShorterThanSeven", "http:/", "http:/"},
                      TextCase{"Cyrillic", "http://пример.рф", "Visit пример.рф"},
                      TextCase{"Empty", "", ""}),
    caseName);

// ---- The label ------------------------------------------------------------------------------

const QColor kLink(0, 0, 238);
const QColor kVisited(85, 26, 139);
const QColor kHover(255, 0, 0);
const QColor kButtonFace(40, 200, 40);

// What the pointer resting over the widget shows.
QString tipShownFor(QWidget* w) {
    QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), w->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(w, &help);
    QString shown = QToolTip::isVisible() ? QToolTip::text() : QString();
    QToolTip::hideText();
    return shown;
}

bool near(QColor a, QColor b) {
    return qAbs(a.red() - b.red()) < 24 && qAbs(a.green() - b.green()) < 24 &&
           qAbs(a.blue() - b.blue()) < 24;
}

// Pixels close to a colour; anti-aliased edges need not match.
int pixelsOf(const QImage& image, QColor colour) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += near(image.pixelColor(x, y), colour);
    return count;
}

class LinkLabelTest : public ::testing::Test {
  protected:
    IsolatedDesktop desktop;
    ScriptedServices services;
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    QLabel* label = new QLabel(window.get());
    CLinkLabel link;

    void SetUp() override {
        window->resize(400, 200);
        QPalette p = window->palette();
        p.setColor(QPalette::Window, QColor(250, 250, 0));
        p.setColor(QPalette::Button, kButtonFace);
        window->setPalette(p);
        QFont font(QStringLiteral("Liberation Sans"));
        font.setPixelSize(20);
        window->setFont(font);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    void attach(const char* text, QRect geometry = QRect(20, 20, 300, 40),
                Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop) {
        label->setText(QString::fromUtf8(text));
        label->setGeometry(geometry);
        label->setAlignment(alignment);
        link.Attach(label);
    }

    // The pointer goes to a point of the label, with the move event it gets there.
    void moveTo(QPoint local) {
        QCursor::setPos(label->mapToGlobal(local));
        QMouseEvent e(QEvent::MouseMove, QPointF(local), QPointF(label->mapToGlobal(local)),
                      Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(label, &e);
    }
    void pointerAway() { QCursor::setPos(window->mapToGlobal(QPoint(390, 190))); }
    void tick() {
        QTimerEvent e(1); // every tick runs the check, whatever its timer
        QApplication::sendEvent(&link, &e);
    }
    void send(QEvent::Type type) {
        const QPoint at(2, 2);
        QMouseEvent e(type, QPointF(at), QPointF(label->mapToGlobal(at)), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                      Qt::NoModifier);
        QApplication::sendEvent(label, &e);
    }
    void click() {
        send(QEvent::MouseButtonPress);
        send(QEvent::MouseButtonRelease);
    }
    QColor shown() const { return label->palette().color(QPalette::WindowText); }
    QPoint inside() const { return QPoint(3, 3); }
};

TEST_F(LinkLabelTest, SetUpTakesTargetTipCursorAndLook) {
    attach("WWW.Example.org");
    EXPECT_EQ(s(link.target()), "http://WWW.Example.org");
    EXPECT_EQ(s(label->text()), "WWW.Example.org") << "the text itself stays";
    EXPECT_EQ(s(tipShownFor(label)), "Visit WWW.Example.org");
    EXPECT_EQ(label->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_FALSE(label->font().underline());
    EXPECT_EQ(shown(), kLink);
    EXPECT_FALSE(link.hovering());
    EXPECT_FALSE(link.hoverTimerActive()) << "no timer runs while idle";
}

TEST_F(LinkLabelTest, MailTargetGetsAnEmailTip) {
    attach("mailto:info@example.org");
    EXPECT_EQ(s(link.target()), "mailto:info@example.org");
    EXPECT_EQ(s(tipShownFor(label)), "E-mail info@example.org");
}

TEST_F(LinkLabelTest, BackgroundIsTheButtonFace) {
    attach("http://www.example.org");
    const QImage image = label->grab().toImage();
    EXPECT_EQ(image.pixelColor(image.width() - 1, image.height() - 1), kButtonFace);
    EXPECT_GT(pixelsOf(image, kLink), 0) << "the text in the link colour";
}

struct ShrinkCase {
    const char* name;
    Qt::Alignment alignment;
    QRect start;
    bool frame;
    // The expected rectangle from the text's width and height in the underlined font.
    std::function<QRect(int cx, int cy)> expected;
};
void PrintTo(const ShrinkCase& c, std::ostream* os) {
    printCase(c, os);
}

class ShrinkToTextCase : public LinkLabelTest, public ::testing::WithParamInterface<ShrinkCase> {};

TEST_P(ShrinkToTextCase, FollowsTheAlignment) {
    const ShrinkCase& c = GetParam();
    if (c.frame) {
        label->setFrameShape(QFrame::Box);
        label->setLineWidth(2);
    }
    attach("http://www.example.org", c.start, c.alignment);
    QFont underlined = label->font();
    underlined.setUnderline(true);
    const QFontMetrics fm(underlined);
    const int border = c.frame ? 4 : 0;
    const QRect expected =
        c.expected(fm.horizontalAdvance(label->text()) + border, fm.height() + border);
    EXPECT_EQ(label->geometry(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShrinkToTextCase,
    ::testing::Values(ShrinkCase{"LeftKeepsTheTopLeftCorner", Qt::AlignLeft | Qt::AlignTop,
                                 QRect(20, 20, 300, 40), false,
                                 [](int cx, int cy) { return QRect(20, 20, cx, cy); }},
                      ShrinkCase{"RightKeepsTheRightEdge", Qt::AlignRight | Qt::AlignTop,
                                 QRect(20, 20, 300, 40), false,
                                 [](int cx, int cy) { return QRect(320 - cx, 20, cx, cy); }},
                      // Both sides move by the truncated half of the difference.
                      ShrinkCase{"CentredSharesTheDifference", Qt::AlignHCenter | Qt::AlignTop,
                                 QRect(20, 20, 301, 40), false,
                                 [](int cx, int cy) {
                                     const int d = (301 - cx) / 2;
                                     return QRect(20 + d, 20, 301 - 2 * d, cy);
                                 }},
                      ShrinkCase{"VerticalCentringSharesTheHeight",
                                 Qt::AlignLeft | Qt::AlignVCenter, QRect(20, 20, 300, 41), false,
                                 [](int cx, int cy) {
                                     const int d = (41 - cy) / 2;
                                     return QRect(20, 20 + d, cx, 41 - 2 * d);
                                 }},
                      ShrinkCase{"TooNarrowCentredGrows", Qt::AlignHCenter | Qt::AlignTop,
                                 QRect(100, 20, 10, 40), false,
                                 [](int cx, int cy) {
                                     const int d = (10 - cx) / 2; // negative: the label grows
                                     return QRect(100 + d, 20, 10 - 2 * d, cy);
                                 }},
                      ShrinkCase{"FrameIsAllowedFor", Qt::AlignLeft | Qt::AlignTop,
                                 QRect(20, 20, 300, 40), true,
                                 [](int cx, int cy) { return QRect(20, 20, cx, cy); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LinkLabelTest, HoverStartsOnTheFirstMoveAndEndsOnTheTickOutside) {
    attach("http://www.example.org");
    moveTo(inside());
    EXPECT_TRUE(link.hovering());
    EXPECT_TRUE(label->font().underline());
    EXPECT_EQ(shown(), kHover);
    EXPECT_TRUE(link.hoverTimerActive());

    tick(); // the pointer is still over the label
    EXPECT_TRUE(link.hovering());
    EXPECT_TRUE(label->font().underline());

    pointerAway();
    tick();
    EXPECT_FALSE(link.hovering());
    EXPECT_FALSE(label->font().underline());
    EXPECT_EQ(shown(), kLink);
    EXPECT_FALSE(link.hoverTimerActive());
}

TEST_F(LinkLabelTest, InAndOutBeforeTheFirstTickStillEndsTheHover) {
    attach("http://www.example.org");
    moveTo(inside());
    pointerAway();
    // No leave event is needed: the running timer finds the pointer gone.
    EXPECT_TRUE(QTest::qWaitFor([this] { return !link.hovering(); }, 2000));
    EXPECT_FALSE(link.hoverTimerActive());
    EXPECT_FALSE(label->font().underline());
}

TEST_F(LinkLabelTest, HoverIsPaintedRedAndUnderlined) {
    attach("http://www.example.org");
    moveTo(inside());
    const QImage hovering = label->grab().toImage();
    EXPECT_GT(pixelsOf(hovering, kHover), 0);
    EXPECT_EQ(pixelsOf(hovering, kLink), 0);
    // The underline is a full row of red across the text.
    bool row = false;
    for (int y = 0; y < hovering.height() && !row; ++y) {
        int red = 0;
        for (int x = 0; x < hovering.width(); ++x)
            red += near(hovering.pixelColor(x, y), kHover);
        row = red > hovering.width() * 9 / 10;
    }
    EXPECT_TRUE(row) << "no underline";

    pointerAway();
    tick();
    const QImage idle = label->grab().toImage();
    EXPECT_EQ(pixelsOf(idle, kHover), 0);
    EXPECT_GT(pixelsOf(idle, kLink), 0);
}

TEST_F(LinkLabelTest, SuccessfulOpenIsVisitedAndAFailedOneClearsIt) {
    attach("http://www.example.org");
    moveTo(inside());
    services.expectOpenUrl(true);
    click();
    EXPECT_EQ(s(services.last().text), "http://www.example.org");
    EXPECT_TRUE(link.visited());
    EXPECT_FALSE(link.hovering());
    EXPECT_EQ(shown(), kVisited);
    EXPECT_EQ(services.beeps(), 0);
    // The click leaves the timer and the underline to the next tick outside.
    EXPECT_TRUE(link.hoverTimerActive());
    EXPECT_TRUE(label->font().underline());

    services.expectOpenUrl(false); // and no HTML handler in the isolated desktop
    services.expectMessage(LaunchFailureMessage(launch::NoAssociation), QStringLiteral("Examora"),
                           MessageIcon::Warning, MessageButtons::Ok, MessageResult::Ok);
    click();
    EXPECT_FALSE(link.visited());
    EXPECT_EQ(shown(), kLink);
    EXPECT_EQ(services.beeps(), 1);
}

#ifndef _WIN32 // the handler is the Linux desktop's: its desktop entry names the program
TEST_F(LinkLabelTest, FailedStartOfTheHandlerIsReportedWithItsCode) {
    desktop.write(QStringLiteral("config/mimeapps.list"), kUserHtmlDefault);
    desktop.write(QStringLiteral("data/applications/user.desktop"),
                  DesktopEntryText("/nowhere/web %u"));
    attach("www.example.org");
    services.expectOpenUrl(false);
    services.expectStartProgram(false);
    services.expectMessage(LaunchFailureMessage(launch::FileNotFound), QStringLiteral("Examora"),
                           MessageIcon::Warning, MessageButtons::Ok, MessageResult::Ok);
    click();
    EXPECT_EQ(s(services.asked()[1].text), "/nowhere/web");
    EXPECT_EQ(services.asked()[1].arguments, QStringList{QStringLiteral("http://www.example.org")});
    EXPECT_EQ(services.beeps(), 1);
    EXPECT_FALSE(link.visited());
}
#endif

TEST_F(LinkLabelTest, AMoveAfterTheClickHoversAgain) {
    attach("http://www.example.org");
    moveTo(inside());
    services.expectOpenUrl(true);
    click();
    ASSERT_FALSE(link.hovering());
    moveTo(QPoint(5, 4));
    EXPECT_TRUE(link.hovering());
    EXPECT_EQ(shown(), kHover);
    pointerAway();
    tick();
    EXPECT_EQ(shown(), kVisited);
    EXPECT_FALSE(label->font().underline());
}

TEST_F(LinkLabelTest, DoubleClickOpensOnce) {
    attach("http://www.example.org");
    services.expectOpenUrl(true);
    click();
    send(QEvent::MouseButtonDblClick);
    send(QEvent::MouseButtonRelease);
    EXPECT_EQ(services.asked().size(), 1u);
}

TEST_F(LinkLabelTest, OtherSchemesAreRefusedAndReported) {
    attach("file:///etc/passwd");
    services.expectMessage(LaunchFailureMessage(launch::AccessDenied), QStringLiteral("Examora"),
                           MessageIcon::Warning, MessageButtons::Ok, MessageResult::Ok);
    click();
    ASSERT_EQ(services.asked().size(), 1u) << "nothing was opened";
    EXPECT_EQ(services.beeps(), 1);
    EXPECT_FALSE(link.visited());
}

TEST_F(LinkLabelTest, ANewWindowStartsIdleAndTheOldOneStopsTheTimer) {
    attach("http://www.example.org");
    moveTo(inside());
    ASSERT_TRUE(link.hoverTimerActive());
    delete label;
    EXPECT_FALSE(link.hoverTimerActive());
    EXPECT_EQ(link.widget(), nullptr);

    label = new QLabel(window.get());
    label->show();
    attach("http://www.example.org");
    EXPECT_FALSE(link.hovering());
    EXPECT_EQ(shown(), kLink);
    EXPECT_FALSE(label->font().underline());
}

} // namespace
} // namespace examora
