// SPDX-License-Identifier: GPL-3.0-or-later
#include "hoverbutton.h"

#include <QApplication>
#include <QHelpEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QToolTip>
#include <gtest/gtest.h>
#include <memory>

namespace examora {
namespace {

// A window with the button, a line edit to take the focus, and a widget that can lie over the
// right half of the button.
struct HoverButtonTest : ::testing::Test {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    QPushButton* button = new QPushButton(QStringLiteral("Начало"), window.get());
    QLineEdit* edit = new QLineEdit(window.get());
    QWidget* cover = new QWidget(window.get());
    CHoverButton hover;
    int clicks = 0;

    void SetUp() override {
        window->resize(300, 200);
        button->setGeometry(20, 20, 100, 30);
        edit->setGeometry(20, 100, 100, 24);
        cover->setGeometry(70, 10, 80, 50);
        cover->setAutoFillBackground(true);
        cover->hide();
        button->setAutoFillBackground(true);
        hover.Attach(button);
        QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        button->setFocus();
    }

    QPoint inside() const { return QPoint(10, 15); }
    QPoint coveredPart() const { return QPoint(80, 15); }
    QPoint outside() const { return QPoint(150, 80); }

    void send(QEvent::Type type, QPoint pos, Qt::MouseButton b, Qt::MouseButtons held) {
        QMouseEvent e(type, QPointF(pos), QPointF(button->mapToGlobal(pos)), b, held,
                      Qt::NoModifier);
        QApplication::sendEvent(button, &e);
    }
    void press(QPoint pos) { send(QEvent::MouseButtonPress, pos, Qt::LeftButton, Qt::LeftButton); }
    void release(QPoint pos) { send(QEvent::MouseButtonRelease, pos, Qt::LeftButton, {}); }
    void dragTo(QPoint pos) { send(QEvent::MouseMove, pos, Qt::NoButton, Qt::LeftButton); }
    void moveTo(QPoint pos) { send(QEvent::MouseMove, pos, Qt::NoButton, {}); }
};

TEST_F(HoverButtonTest, PushedLookFollowsThePointerWhileHeld) {
    press(inside());
    EXPECT_TRUE(button->isDown());
    EXPECT_TRUE(hover.leftButtonHeld());
    dragTo(outside());
    EXPECT_FALSE(button->isDown());
    dragTo(inside());
    EXPECT_TRUE(button->isDown());
    release(inside());
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(hover.leftButtonHeld());
    EXPECT_FALSE(button->isDown());
}

TEST_F(HoverButtonTest, ReleaseAwayFromTheButtonIsNoClick) {
    press(inside());
    dragTo(outside());
    release(outside());
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(hover.leftButtonHeld());
}

TEST_F(HoverButtonTest, AWidgetLyingOverTheButtonCountsAsAway) {
    cover->show();
    cover->raise();
    ASSERT_EQ(QApplication::widgetAt(button->mapToGlobal(coveredPart())), cover);
    press(inside());
    dragTo(coveredPart());
    EXPECT_FALSE(button->isDown()) << "inside the rectangle, but under another widget";
    release(coveredPart());
    EXPECT_EQ(clicks, 0);
    press(inside());
    dragTo(coveredPart());
    dragTo(inside());
    EXPECT_TRUE(button->isDown());
    release(inside());
    EXPECT_EQ(clicks, 1);
}

TEST_F(HoverButtonTest, FocusLossEndsAHeldPress) {
    press(inside());
    ASSERT_TRUE(button->hasFocus());
    edit->setFocus(Qt::TabFocusReason);
    EXPECT_FALSE(hover.leftButtonHeld());
    EXPECT_FALSE(button->isDown());
    // Coming back with the mouse button still held neither pushes nor clicks.
    dragTo(outside());
    dragTo(inside());
    EXPECT_FALSE(button->isDown());
    release(inside());
    EXPECT_EQ(clicks, 0);
    // The next press works as usual.
    press(inside());
    release(inside());
    EXPECT_EQ(clicks, 1);
}

TEST_F(HoverButtonTest, DoubleClickIsASecondPress) {
    press(inside());
    release(inside());
    send(QEvent::MouseButtonDblClick, inside(), Qt::LeftButton, Qt::LeftButton);
    EXPECT_TRUE(button->isDown());
    EXPECT_TRUE(hover.leftButtonHeld());
    release(inside());
    EXPECT_EQ(clicks, 2);
}

TEST_F(HoverButtonTest, HoverIsArmedByAMoveAndEndsWhenThePointerLeaves) {
    EXPECT_FALSE(hover.hovering());
    moveTo(inside());
    EXPECT_TRUE(hover.hovering());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(button, &leave);
    EXPECT_FALSE(hover.hovering());
    // A press ends the hover; the first move after the release arms it again.
    moveTo(inside());
    press(inside());
    EXPECT_FALSE(hover.hovering());
    release(inside());
    EXPECT_FALSE(hover.hovering());
    moveTo(inside());
    EXPECT_TRUE(hover.hovering());
}

TEST_F(HoverButtonTest, NeverErasesItsBackground) {
    EXPECT_FALSE(button->autoFillBackground());
}

// What the pointer resting over the button shows.
QString tipShownFor(QWidget* w) {
    QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), w->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(w, &help);
    QString shown = QToolTip::isVisible() ? QToolTip::text() : QString();
    QToolTip::hideText();
    return shown;
}

TEST_F(HoverButtonTest, SecondTooltipTextReplacesTheFirst) {
    hover.SetTooltipText(QStringLiteral("Начало"));
    EXPECT_EQ(tipShownFor(button), QStringLiteral("Начало"));
    hover.SetTooltipText(QStringLiteral("Просмотр результата"));
    EXPECT_EQ(tipShownFor(button), QStringLiteral("Просмотр результата"));
}

TEST_F(HoverButtonTest, ANewWindowGetsItsTooltipAgain) {
    hover.SetTooltipText(QStringLiteral("Выход"));
    // The dialog's window is built afresh: the same object takes over the new button.
    auto* again = new QPushButton(QStringLiteral("Выход"), window.get());
    again->setGeometry(20, 60, 100, 30);
    again->show();
    delete button;
    button = again;
    hover.Attach(again);
    EXPECT_EQ(tipShownFor(again), QString());
    hover.SetTooltipText(QStringLiteral("Выход"));
    EXPECT_EQ(tipShownFor(again), QStringLiteral("Выход"));
    EXPECT_EQ(hover.widget(), again);
}

} // namespace
} // namespace examora
