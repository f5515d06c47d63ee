// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/formapp.h"
#include "forms/optiongroup.h"
#include "recordingsink.h"

#include <QRadioButton>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Every new question must start with no option chosen, and a choice must survive adding items.
TEST(OptionGroup, ClearingResetsTheChoiceAndAddingKeepsIt) {
    QWidget window;
    forms::OptionGroup group(&window, QRect(16, 88, 513, 241));
    window.show();
    EXPECT_EQ(group.itemIndex(), -1);
    group.addItem("a");
    group.addItem("b");
    EXPECT_EQ(group.itemIndex(), -1);

    QTest::mouseClick(group.button(1), Qt::LeftButton);
    EXPECT_EQ(group.itemIndex(), 1);
    QTest::mouseClick(group.button(0), Qt::LeftButton);
    EXPECT_EQ(group.itemIndex(), 0);
    EXPECT_FALSE(group.button(1)->isChecked());

    group.addItem("c");
    EXPECT_EQ(group.itemIndex(), 0);
    EXPECT_FALSE(group.button(2)->isChecked());

    group.clearItems();
    EXPECT_EQ(group.itemIndex(), -1);
    EXPECT_EQ(group.itemCount(), 0);
    group.addItem("d");
    EXPECT_EQ(group.itemIndex(), -1);
    EXPECT_FALSE(group.button(0)->isChecked());
}

// The options are spread down the box, one under the other, inside it.
TEST(OptionGroup, SpreadsItsButtonsDownTheBox) {
    QWidget window;
    forms::OptionGroup group(&window, QRect(16, 88, 513, 241));
    for (const char* text : {"a", "b", "c"})
        group.addItem(text);
    int previousBottom = 0;
    for (int i = 0; i < 3; ++i) {
        const QRect r = group.button(i)->geometry();
        EXPECT_GT(r.top(), previousBottom) << i;
        EXPECT_TRUE(group.rect().contains(r)) << i;
        previousBottom = r.bottom();
    }
    EXPECT_GT(group.button(1)->geometry().top() - group.button(0)->geometry().top(), 241 / 4);
}

// Nothing a handler throws may reach Qt; the report names the error with its full stop.
TEST(FormApp, ReportsWhatAHandlerThrowsAndGoesOn) {
    RecordingSink sink;
    forms::FormApp app(&sink);
    bool after = false;
    app.dispatch([] { throw std::runtime_error("out of luck"); });
    app.dispatch([&after] { after = true; });
    ASSERT_EQ(sink.shown.size(), 1u);
    EXPECT_EQ(sink.shown[0].text, "out of luck.");
    EXPECT_EQ(sink.shown[0].icon, QMessageBox::Critical);
    EXPECT_TRUE(after);
}

} // namespace
