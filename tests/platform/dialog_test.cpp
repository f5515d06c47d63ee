// SPDX-License-Identifier: GPL-3.0-or-later
#include "accessiblenames.h"
#include "commandids.h"
#include "dataexchange.h"
#include "dialog.h"
#include "groupframe.h"
#include "scriptedservices.h"
#include "testtext.h"

#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextBlock>
#include <cstdio>
#include <gtest/gtest.h>
#include <string_view>

namespace examora {
namespace {

constexpr int kName = 100;
constexpr int kNotes = 101;
constexpr int kCount = 102;
constexpr int kRatio = 103;
constexpr int kFirstRadio = 110;
constexpr int kApply = 120;

const DialogTemplate kTemplate{
    900,
    "Проба",
    "MS Sans Serif",
    8,
    200,
    120,
    ws::SystemMenu,
    {
        {IDOK, ControlKind::PushButton, "OK", 140, 10, 50, 14, cs::TabStop | cs::Flat},
        {kName, ControlKind::Edit, "", 10, 10, 100, 12, cs::TabStop},
        {kNotes, ControlKind::Edit, "", 10, 26, 100, 30, cs::TabStop | cs::MultiLine},
        {IDC_STATIC, ControlKind::GroupBox, "Рамка", 5, 5, 190, 110, 0},
        {kCount, ControlKind::Edit, "", 10, 60, 30, 12, cs::TabStop | cs::ReadOnly},
        {kRatio, ControlKind::Edit, "", 50, 60, 60, 12, cs::TabStop},
        {kFirstRadio, ControlKind::RadioButton, "", 10, 80, 10, 10, cs::TabStop | cs::Group},
        {kFirstRadio + 1, ControlKind::RadioButton, "", 30, 80, 10, 10, 0},
        {kFirstRadio + 2, ControlKind::RadioButton, "", 50, 80, 10, 10, 0},
        {kApply, ControlKind::DefPushButton, "Применить", 140, 30, 50, 14, cs::TabStop},
    },
    {{"&Файл", "Применить", kApply}},
};

class ProbeDialog : public Dialog {
  public:
    ProbeDialog() : Dialog(kTemplate) {
        OnCommand(kApply, [this] { ++applied; });
    }
    std::string name = "\xC8\xEC\xFF"; // "Имя"
    std::string notes = "one\r\ntwo";
    int count = 7;
    double ratio = 7.0;
    int choice = -1;
    int applied = 0;

  protected:
    void DoDataExchange(DataExchange& dx) override {
        dx.text(kName, name);
        dx.text(kNotes, notes);
        dx.text(kCount, count);
        dx.text(kRatio, ratio);
        dx.radio(kFirstRadio, choice);
    }
};

struct DialogTest : ::testing::Test {
    test::ScriptedServices services;
    ProbeDialog dlg;
    void SetUp() override {
        dlg.Create();
        dlg.window()->show();
    }
};

TEST_F(DialogTest, CopyOutFillsEveryBindingKind) {
    EXPECT_EQ(dlg.control<QLineEdit>(kName)->text(), QStringLiteral("Имя"));
    EXPECT_EQ(dlg.control<QPlainTextEdit>(kNotes)->toPlainText(), QStringLiteral("one\ntwo"));
    EXPECT_EQ(dlg.control<QLineEdit>(kCount)->text(), QStringLiteral("7"));
    EXPECT_EQ(dlg.control<QLineEdit>(kRatio)->text(), QStringLiteral("7"));
    for (QRadioButton* r : dlg.radioGroup(kFirstRadio))
        EXPECT_FALSE(r->isChecked());
    EXPECT_EQ(dlg.radioGroup(kFirstRadio).size(), 3u);
}

TEST_F(DialogTest, CopyInReadsWhatTheUserChanged) {
    dlg.control<QLineEdit>(kName)->setText(QStringLiteral("Ёжик"));
    dlg.control<QPlainTextEdit>(kNotes)->setPlainText(QStringLiteral("a\nb\nc"));
    dlg.control<QLineEdit>(kRatio)->setText(QStringLiteral("0.1"));
    dlg.radioGroup(kFirstRadio)[2]->setChecked(true);
    dlg.UpdateData(true);
    EXPECT_EQ(dlg.name, "\xA8\xE6\xE8\xEA");
    EXPECT_EQ(dlg.notes, "a\r\nb\r\nc");
    EXPECT_DOUBLE_EQ(dlg.ratio, 0.1);
    EXPECT_EQ(dlg.choice, 2);
}

// Bytes taken through an edit and back, as a test is walked through a dialog unchanged.
struct RoundTripCase {
    const char* name;
    int id;
    std::string bytes;
};
void PrintTo(const RoundTripCase& c, std::ostream* os) {
    *os << c.name;
}

std::string everyByteBut(std::string_view leftOut) {
    std::string s;
    for (int i = 0; i < 256; ++i)
        if (leftOut.find(char(i)) == std::string_view::npos)
            s.push_back(char(i));
    return s;
}

// Where two byte strings first differ, or empty when they are the same.
std::string firstDifference(const std::string& got, const std::string& want) {
    if (got == want)
        return {};
    size_t i = 0;
    while (i < got.size() && i < want.size() && got[i] == want[i])
        ++i;
    char buf[96];
    std::snprintf(buf, sizeof buf, "sizes %zu and %zu, first difference at %zu (byte %02X)",
                  got.size(), want.size(), i, i < want.size() ? unsigned(uint8_t(want[i])) : 0u);
    return buf;
}

class DialogRoundTripTest : public DialogTest,
                            public ::testing::WithParamInterface<RoundTripCase> {};

TEST_P(DialogRoundTripTest, CopyOutAndCopyInGiveBackEveryByte) {
    const RoundTripCase& c = GetParam();
    std::string& member = c.id == kName ? dlg.name : dlg.notes;
    member = c.bytes;
    dlg.UpdateData(false);
    member.clear();
    dlg.UpdateData(true);
    EXPECT_EQ(firstDifference(member, c.bytes), "");
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, DialogRoundTripTest,
    ::testing::Values(RoundTripCase{"LineEditEveryByte", kName, everyByteBut("")},
                      RoundTripCase{"LineEditLongLine", kName, std::string(40000, 'x') + "\xE0"},
                      // In a multi-line edit CR LF is the line break; every other byte, a lone CR
                      // and the no-break space A0 among them, comes back as it was.
                      RoundTripCase{"MultiLineEveryByteButLineFeed", kNotes, everyByteBut("\n")},
                      RoundTripCase{"MultiLineLinesWithLoneCarriageReturn", kNotes,
                                    "1. \xC0\xA0\xE1\r\n2.\rx\r\n\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DialogTest, DoublesShowFifteenSignificantDigits) {
    dlg.ratio = 0.1 + 0.2;
    dlg.UpdateData(false);
    EXPECT_EQ(dlg.control<QLineEdit>(kRatio)->text(), QStringLiteral("0.3"));
    dlg.ratio = 2.0 / 3.0;
    dlg.UpdateData(false);
    EXPECT_EQ(dlg.control<QLineEdit>(kRatio)->text(), QStringLiteral("0.666666666666667"));
}

TEST_F(DialogTest, RadioMinusOneUnchecksAll) {
    dlg.choice = 1;
    dlg.UpdateData(false);
    EXPECT_TRUE(dlg.radioGroup(kFirstRadio)[1]->isChecked());
    dlg.choice = -1;
    dlg.UpdateData(false);
    for (QRadioButton* r : dlg.radioGroup(kFirstRadio))
        EXPECT_FALSE(r->isChecked());
    dlg.UpdateData(true);
    EXPECT_EQ(dlg.choice, -1);
}

// Two groups side by side in one window: each is exclusive on its own, and to a screen reader
// their buttons are radio buttons.
TEST(DialogRadioGroups, EachGroupIsExclusiveOnItsOwnAndReadAsRadioButtons) {
    const DialogTemplate twoGroups{
        901,
        "Группы",
        "MS Sans Serif",
        8,
        100,
        60,
        0,
        {
            {10, ControlKind::RadioButton, "А", 5, 5, 30, 10, cs::TabStop | cs::Group},
            {11, ControlKind::RadioButton, "Б", 5, 20, 30, 10, 0},
            {20, ControlKind::RadioButton, "В", 50, 5, 30, 10, cs::TabStop | cs::Group},
            {21, ControlKind::RadioButton, "Г", 50, 20, 30, 10, 0},
        },
        {},
    };
    test::ScriptedServices services;
    Dialog dlg(twoGroups);
    dlg.Create();
    dlg.window()->show();
    const auto checked = [&] {
        std::string s;
        for (int id : {10, 11, 20, 21})
            s += dlg.control<QRadioButton>(id)->isChecked() ? '1' : '0';
        return s;
    };
    for (int id : {10, 11, 20, 21}) {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(dlg.control(id));
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->role(), QAccessible::RadioButton) << id;
    }
    QTest::mouseClick(dlg.control(10), Qt::LeftButton);
    QTest::mouseClick(dlg.control(21), Qt::LeftButton);
    EXPECT_EQ(checked(), "1001");
    QTest::mouseClick(dlg.control(11), Qt::LeftButton);
    EXPECT_EQ(checked(), "0101");
    // The chosen button stays chosen when clicked again.
    QTest::mouseClick(dlg.control(21), Qt::LeftButton);
    EXPECT_EQ(checked(), "0101");
    dlg.DestroyWindow();
}

TEST_F(DialogTest, FocusStartsOnFirstTabStopAndFollowsTemplateOrder) {
    EXPECT_EQ(dlg.window()->focusWidget(), dlg.control(IDOK));
    EXPECT_EQ(dlg.control(IDOK)->nextInFocusChain(), dlg.control(kName));
    EXPECT_EQ(dlg.control(kName)->nextInFocusChain(), dlg.control(kNotes));
}

TEST_F(DialogTest, EscapeCancelsWithoutCopyIn) {
    dlg.control<QLineEdit>(kName)->setText(QStringLiteral("другое"));
    QTest::keyClick(dlg.window(), Qt::Key_Escape);
    EXPECT_TRUE(dlg.isEnded());
    EXPECT_EQ(dlg.result(), IDCANCEL);
    EXPECT_EQ(dlg.name, "\xC8\xEC\xFF");
}

TEST_F(DialogTest, OkCopiesInAndEnds) {
    dlg.control<QLineEdit>(kName)->setText(QStringLiteral("другое"));
    QTest::mouseClick(dlg.control(IDOK), Qt::LeftButton);
    EXPECT_EQ(dlg.result(), IDOK);
    EXPECT_EQ(dlg.name, "\xE4\xF0\xF3\xE3\xEE\xE5");
}

TEST_F(DialogTest, EnterPressesTheFocusedButtonElseTheDefaultOne) {
    dlg.control(kName)->setFocus();
    QTest::keyClick(dlg.control(kName), Qt::Key_Return);
    EXPECT_EQ(dlg.applied, 1);
    EXPECT_FALSE(dlg.isEnded());
    // Enter in a multi-line edit is the dialog's, not a line break.
    dlg.control(kNotes)->setFocus();
    QTest::keyClick(dlg.control(kNotes), Qt::Key_Return);
    EXPECT_EQ(dlg.applied, 2);
    EXPECT_EQ(dlg.control<QPlainTextEdit>(kNotes)->toPlainText(), QStringLiteral("one\ntwo"));
    dlg.control(IDOK)->setFocus();
    QTest::keyClick(dlg.control(IDOK), Qt::Key_Return);
    EXPECT_EQ(dlg.result(), IDOK);
}

TEST_F(DialogTest, MenuItemsAndButtonsShareTheCommandTable) {
    ASSERT_NE(dlg.menuAction(kApply), nullptr);
    dlg.menuAction(kApply)->trigger();
    QTest::mouseClick(dlg.control(kApply), Qt::LeftButton);
    EXPECT_EQ(dlg.applied, 2);
}

TEST_F(DialogTest, GroupBoxesStayBehindAndLetClicksThrough) {
    auto* box = dlg.window()->findChild<GroupFrame*>();
    ASSERT_NE(box, nullptr);
    const QPoint inside = dlg.control(kApply)->geometry().center();
    EXPECT_EQ(dlg.window()->childAt(inside), dlg.control(kApply));
}

TEST_F(DialogTest, EditsRefuseCharactersWindows1251CannotHold) {
    auto* edit = dlg.control<QLineEdit>(kName);
    edit->clear();
    edit->setFocus();
    test::TypeText(edit, QStringLiteral("Я日€"));
    EXPECT_EQ(edit->text(), QStringLiteral("Я€"));
    auto* notes = dlg.control<QPlainTextEdit>(kNotes);
    notes->clear();
    notes->setFocus();
    test::TypeText(notes, QStringLiteral("ж日"));
    EXPECT_EQ(notes->toPlainText(), QStringLiteral("ж"));
    EXPECT_GE(services.beeps(), 1);
}

TEST_F(DialogTest, SystemMenuKeepsOneItemPerCommandAcrossShowings) {
    for (int showing = 0; showing < 2; ++showing) {
        dlg.Create();
        dlg.AppendSystemMenuItem(QStringLiteral("&About..."), 16);
    }
    ASSERT_EQ(dlg.systemMenuItems().size(), 1u);
    EXPECT_EQ(dlg.systemMenuItems()[0].second, 16u);
}

TEST_F(DialogTest, FlatButtonsDrawAPlainFaceThatDarkensWhilePushed) {
    auto* flat = dlg.control<QPushButton>(IDOK);
    const auto faceAt = [](QPushButton* b) {
        return b->grab().toImage().pixel(4, b->height() / 2 + 3);
    };
    EXPECT_EQ(faceAt(flat), flat->palette().color(QPalette::Button).rgb());
    flat->setDown(true);
    EXPECT_EQ(faceAt(flat), flat->palette().color(QPalette::Mid).rgb());
    flat->setDown(false);
    // A button without the flat style keeps the desktop's own look.
    EXPECT_EQ(dlg.control(kApply)->style(), QApplication::style());
}

TEST_F(DialogTest, SystemCloseCommandCancels) {
    dlg.SendSysCommand(SC_CLOSE | 0x2);
    EXPECT_EQ(dlg.result(), IDCANCEL);
}

TEST(DialogModal, ModalRunEndsAndDestroysTheWindow) {
    test::ScriptedServices services;
    ProbeDialog dlg;
    services.expectModal(QStringLiteral("Проба"), [](Dialog& d) {
        EXPECT_TRUE(d.window()->isVisible());
        d.SendCommand(IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.window(), nullptr);
    EXPECT_EQ(dlg.control(kName), nullptr);
}

// Text lines in a multi-line edit step by the base height, so two lines match 16 dialog units.
TEST_F(DialogTest, MultiLineEditLinesStepByTheBaseHeight) {
    auto* notes = dlg.control<QPlainTextEdit>(kNotes);
    notes->setPlainText(QStringLiteral("Ag\nAg\nAg"));
    QTextCursor first(notes->document()->findBlockByNumber(0));
    QTextCursor third(notes->document()->findBlockByNumber(2));
    EXPECT_EQ(notes->cursorRect(third).top() - notes->cursorRect(first).top(),
              dlg.units().toPixelsY(16));
}

TEST(DialogUnitsTest, ScaleWithTheFontsBaseUnits) {
    DialogUnits u;
    u.baseX = 6;
    u.baseY = 13;
    EXPECT_EQ(u.toPixels(4, 8, 395, 234), QRect(6, 13, 593, 380));
    u.baseX = 12;
    u.baseY = 26;
    EXPECT_EQ(u.toPixels(4, 8, 395, 234), QRect(12, 26, 1185, 761));
}

TEST(DialogUnitsTest, DialogFontFallsBackToAnInstalledFamily) {
    const QFont f = DialogFont("MS Sans Serif", 8);
    EXPECT_TRUE(QFontInfo(f).family().contains(QStringLiteral("Sans"), Qt::CaseInsensitive));
    const DialogUnits u = DialogUnits::forFont(f);
    EXPECT_GT(u.baseX, 3);
    EXPECT_GT(u.baseY, 8);
}

} // namespace
} // namespace examora

namespace examora {
namespace {

// Captions are read without the mnemonic marker and the closing colon.
TEST(SpokenCaption, DropsTheMnemonicAndTheColon) {
    const std::pair<const char*, const char*> cases[] = {
        {"&Файл", "Файл"},   {"Всего:", "Всего"},      {" Еще: ", "Еще"},
        {"A && B", "A & B"}, {"Вопрос №", "Вопрос №"}, {"", ""},
    };
    for (const auto& [caption, spoken] : cases)
        EXPECT_EQ(SpokenCaption(QString::fromUtf8(caption)).toStdString(), spoken) << caption;
}

} // namespace
} // namespace examora
