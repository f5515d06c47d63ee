// SPDX-License-Identifier: GPL-3.0-or-later
#include "wraplabel.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QWidget>
#include <gtest/gtest.h>

namespace examora {
namespace {

// Every character is 10 pixels wide, so the widths in the cases are easy to follow.
int tenPerChar(const QString& s) {
    return int(s.size()) * 10;
}

struct LayoutCase {
    const char* name;
    const char* text; // UTF-8
    int width;
    std::vector<const char*> lines;
};

class WrapLabelLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(WrapLabelLayout, BreaksAtBlanksBelowTheWidth) {
    const LayoutCase& c = GetParam();
    QStringList expected;
    for (const char* l : c.lines)
        expected << QString::fromUtf8(l);
    EXPECT_EQ(WrapLabelLines(QString::fromUtf8(c.text), c.width, tenPerChar), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WrapLabelLayout,
    ::testing::Values(LayoutCase{"Empty", "", 100, {}},
                      LayoutCase{"FitsOnOneLine", "ab cd", 100, {"ab cd"}},
                      // "Пояснение к вопросу" is 190 wide, the whole caption 320.
                      LayoutCase{"CaptionSplitsBeforeTheBracket",
                                 "Пояснение к вопросу (Информация)",
                                 200,
                                 {"Пояснение к вопросу", "(Информация)"}},
                      // A run must stay below the width: exactly the width breaks.
                      LayoutCase{"WidthEqualToTheRunBreaks", "abc de", 60, {"abc", "de"}},
                      LayoutCase{"WidthJustAboveTheRunKeepsIt", "abc de", 61, {"abc de"}},
                      LayoutCase{"ManyLines", "a b c d", 20, {"a", "b", "c", "d"}},
                      // Only the blank at the break goes; the others are drawn.
                      LayoutCase{"BlanksBesideABreakStay", "ab  cd", 40, {"ab ", "cd"}},
                      LayoutCase{"LeadingBlankIsDrawn", " ab", 100, {" ab"}},
                      LayoutCase{
                          "TooWideWordStandsAlone", "ab abcdefgh cd", 50, {"ab", "abcdefgh", "cd"}},
                      LayoutCase{"TooWideFirstWord", "abcdefgh cd", 50, {"abcdefgh", "cd"}},
                      LayoutCase{"TextWithoutBlanksTooWide", "abcdefgh", 30, {"abcdefgh"}},
                      LayoutCase{"ZeroWidthStillEnds", "ab cd", 0, {"ab", "cd"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Counts pixels close to a colour; anti-aliased edges are not required to match.
int pixelsOf(const QImage& image, QColor colour) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor p = image.pixelColor(x, y);
            if (std::abs(p.red() - colour.red()) < 40 &&
                std::abs(p.green() - colour.green()) < 40 &&
                std::abs(p.blue() - colour.blue()) < 40)
                ++count;
        }
    return count;
}

const QColor kGround(0, 160, 0);

struct WrapLabelPaint : ::testing::Test {
    QWidget parent;
    QLabel* label = new QLabel(&parent);
    CWrapLabel wrap;
    void SetUp() override {
        parent.resize(300, 80);
        parent.setAutoFillBackground(true);
        QPalette p = parent.palette();
        p.setColor(QPalette::Window, kGround);
        parent.setPalette(p);
        label->setGeometry(10, 10, 120, 60);
        wrap.Attach(label);
        wrap.SetLabelColour(QColor(200, 0, 0));
    }
    QImage labelImage() { return parent.grab(label->geometry()).toImage(); }
};

TEST_F(WrapLabelPaint, DrawsItsTextInItsColourOverTheParentsBackground) {
    label->setText(QStringLiteral("Пояснение к вопросу (Информация)"));
    const QImage image = labelImage();
    EXPECT_GT(pixelsOf(image, QColor(200, 0, 0)), 20);
    // No background of its own: what is not text is the parent's, and the label's own drawing
    // (black text) does not happen.
    EXPECT_GT(pixelsOf(image, kGround), image.width() * image.height() / 2);
    EXPECT_EQ(pixelsOf(image, Qt::black), 0);
    // The text wraps into two lines: the first at the top, the second one line height lower,
    // nothing below them.
    const int lineHeight = QFontMetrics(StockGuiFont()).height();
    ASSERT_LT(3 * lineHeight, image.height());
    const auto inLine = [&](int line) {
        return pixelsOf(image.copy(0, line * lineHeight, image.width(), lineHeight),
                        QColor(200, 0, 0));
    };
    EXPECT_GT(inLine(0), 0);
    EXPECT_GT(inLine(1), 0);
    EXPECT_EQ(
        pixelsOf(image.copy(0, 2 * lineHeight, image.width(), image.height()), QColor(200, 0, 0)),
        0);
}

TEST_F(WrapLabelPaint, EmptyTextDrawsNothing) {
    label->setText(QString());
    EXPECT_EQ(pixelsOf(labelImage(), QColor(200, 0, 0)), 0);
}

TEST_F(WrapLabelPaint, TooWideWordPaintsAndEnds) {
    label->setText(QStringLiteral("Оченьоченьоченьдлинноеслово"));
    EXPECT_GT(pixelsOf(labelImage(), QColor(200, 0, 0)), 0);
}

TEST_F(WrapLabelPaint, SetLabelColourReturnsThePreviousOne) {
    EXPECT_EQ(wrap.SetLabelColour(Qt::black), QColor(200, 0, 0));
    EXPECT_EQ(wrap.SetLabelColour(Qt::blue), QColor(Qt::black));
    label->setText(QStringLiteral("Текст"));
    EXPECT_GT(pixelsOf(labelImage(), Qt::blue), 0);
}

} // namespace
} // namespace examora
