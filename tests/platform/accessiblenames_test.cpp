// SPDX-License-Identifier: GPL-3.0-or-later
#include "accessiblenames.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <gtest/gtest.h>

namespace examora {
namespace {

struct ComboCase {
    const char* name;
    QRect label;                // where the label "&Тест:" stands; none when empty
    bool buddy;                 // whether the label is set as the box's buddy
    const char* accessibleName; // set on the box, nullptr for none
    const char* spoken;
};

void PrintTo(const ComboCase& c, std::ostream* os) {
    *os << c.name;
}

class ComboNameTest : public ::testing::TestWithParam<ComboCase> {};

// Qt's own reading names a combo box by its current text; a screen reader then never hears
// what the box is for.
TEST_P(ComboNameTest, ReadByItsCaptionWithTheCurrentTextAsItsValue) {
    const ComboCase& c = GetParam();
    InstallCaptionNames();
    QWidget window;
    auto* box = new QComboBox(&window);
    box->setGeometry(100, 10, 120, 20);
    box->addItems({QStringLiteral("Все тесты"), QStringLiteral("capitals.exm")});
    if (!c.label.isEmpty()) {
        auto* label = new QLabel(QStringLiteral("&Тест:"), &window);
        label->setGeometry(c.label);
        if (c.buddy)
            label->setBuddy(box);
    }
    if (c.accessibleName)
        box->setAccessibleName(QString::fromUtf8(c.accessibleName));

    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(box);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->role(), QAccessible::ComboBox);
    EXPECT_EQ(a->text(QAccessible::Name).toStdString(), c.spoken);
    EXPECT_EQ(a->text(QAccessible::Value).toStdString(), "Все тесты");
    box->setCurrentIndex(1);
    EXPECT_EQ(a->text(QAccessible::Name).toStdString(), c.spoken);
    EXPECT_EQ(a->text(QAccessible::Value).toStdString(), "capitals.exm");
}

INSTANTIATE_TEST_SUITE_P(
    Captions, ComboNameTest,
    ::testing::Values(
        // Its buddy captions the box wherever it stands.
        ComboCase{"BuddyLabel", QRect(0, 100, 60, 16), true, nullptr, "Тест"},
        ComboCase{"LabelOnTheLeft", QRect(40, 12, 56, 16), false, nullptr, "Тест"},
        ComboCase{"OwnNameBeforeTheLabel", QRect(40, 12, 56, 16), true, "Выбор теста",
                  "Выбор теста"},
        // Labels further off caption something else.
        ComboCase{"LabelFarToTheLeft", QRect(0, 12, 20, 16), false, nullptr, ""},
        ComboCase{"LabelOnAnotherRow", QRect(100, 40, 60, 16), false, nullptr, ""},
        ComboCase{"LabelOnTheRight", QRect(230, 12, 60, 16), false, nullptr, ""},
        ComboCase{"NoCaption", QRect(), false, nullptr, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// What a screen reader does with a combo box still works: its list is its child, and its action
// opens and closes that list.
TEST(ComboBoxReading, KeepsTheListAndTheActionThatOpensIt) {
    InstallCaptionNames();
    QDialog dialog;
    auto* box = new QComboBox(&dialog);
    box->addItems({QStringLiteral("GIFT"), QStringLiteral("Aiken")});
    dialog.show();
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(box);
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->childCount(), 1);
    QAccessibleInterface* list = a->child(0);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->object(), box->view());
    EXPECT_EQ(a->indexOfChild(list), 0);

    QAccessibleActionInterface* actions = a->actionInterface();
    ASSERT_NE(actions, nullptr);
    ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::showMenuAction()));
    EXPECT_FALSE(a->state().expanded);
    actions->doAction(QAccessibleActionInterface::showMenuAction());
    EXPECT_TRUE(box->view()->isVisible());
    EXPECT_TRUE(a->state().expanded);
    actions->doAction(QAccessibleActionInterface::showMenuAction());
    EXPECT_FALSE(box->view()->isVisible());
}

} // namespace
} // namespace examora
