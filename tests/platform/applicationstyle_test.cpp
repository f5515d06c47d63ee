// SPDX-License-Identifier: GPL-3.0-or-later
#include "applicationstyle.h"
#include "picture.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QMenuBar>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

namespace examora {
namespace {

struct OverflowCase {
    QStyle::StandardPixmap which;
    Qt::LayoutDirection direction;
};

void PrintTo(const OverflowCase& c, std::ostream* os) {
    *os << (c.which == QStyle::SP_ToolBarVerticalExtensionButton ? "vertical" : "horizontal")
        << (c.direction == Qt::RightToLeft ? ", right to left" : "");
}

class OverflowPictureTest : public ::testing::TestWithParam<OverflowCase> {};

// The overflow buttons' pictures are read only when drawn, and are Fusion's own then.
TEST_P(OverflowPictureTest, IsFusionsOwnWhenDrawn) {
    ApplicationStyle style;
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    ASSERT_TRUE(fusion);
    QStyleOption option;
    option.direction = GetParam().direction;
    const QIcon ours = style.standardIcon(GetParam().which, &option, nullptr);
    const QIcon theirs = fusion->standardIcon(GetParam().which, &option, nullptr);
    ASSERT_FALSE(theirs.isNull());
    EXPECT_FALSE(ours.isNull());
    EXPECT_EQ(ours.availableSizes(), theirs.availableSizes());
    for (const int side : {8, 16, 32}) {
        const QImage drawn = ours.pixmap(side).toImage();
        ASSERT_FALSE(drawn.isNull()) << side;
        EXPECT_EQ(drawn, theirs.pixmap(side).toImage()) << side;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, OverflowPictureTest,
    ::testing::Values(OverflowCase{QStyle::SP_ToolBarHorizontalExtensionButton, Qt::LeftToRight},
                      OverflowCase{QStyle::SP_ToolBarHorizontalExtensionButton, Qt::RightToLeft},
                      OverflowCase{QStyle::SP_ToolBarVerticalExtensionButton, Qt::LeftToRight}));

// A menu bar too narrow for its menus shows the overflow button with its picture.
TEST(ApplicationStyleTest, NarrowMenuBarShowsItsOverflowPicture) {
    ApplicationStyle style;
    QMenuBar bar;
    bar.setStyle(&style);
    for (const char* title : {"Файл", "Дополнительно", "Справка", "Окно"})
        bar.addMenu(QString::fromUtf8(title))->addAction(QStringLiteral("Пункт"));
    bar.resize(60, bar.sizeHint().height());
    bar.show();
    QToolButton* overflow = nullptr;
    for (QToolButton* b : bar.findChildren<QToolButton*>())
        if (b->isVisible())
            overflow = b;
    ASSERT_NE(overflow, nullptr);
    EXPECT_FALSE(overflow->icon().pixmap(16).toImage().isNull());
    bar.setStyle(nullptr);
}

// Pictures are read by the format their name gives, never guessed from their bytes.
TEST(ReadPictureTest, ReadsByTheFormatItsSuffixNames) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QImage image(5, 3, QImage::Format_ARGB32);
    image.fill(qRgba(10, 200, 30, 255));
    QByteArray png;
    QBuffer buffer(&png);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
    ASSERT_TRUE(image.save(&buffer, "PNG"));
    auto write = [&dir](const QString& name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() ? f.fileName()
                                                                              : QString();
    };
    const QPixmap read = ReadPicture(write(QStringLiteral("logo.PNG"), png));
    ASSERT_FALSE(read.isNull());
    EXPECT_EQ(read.toImage().convertToFormat(QImage::Format_ARGB32), image);
    EXPECT_TRUE(ReadPicture(write(QStringLiteral("logo.bmp"), png)).isNull());
    EXPECT_TRUE(ReadPicture(write(QStringLiteral("broken.png"), png.left(20))).isNull());
    EXPECT_TRUE(ReadPicture(dir.filePath(QStringLiteral("missing.png"))).isNull());
}

} // namespace
} // namespace examora
