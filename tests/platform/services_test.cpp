// SPDX-License-Identifier: GPL-3.0-or-later
#include "fileerrortext.h"
#include "modalanswer.h"
#include "qtservices.h"
#include "scriptedservices.h"
#include "textcodec.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <cerrno>
#include <gtest/gtest.h>

namespace examora {
namespace {

TEST(Cp1251, EveryByteSurvivesTheTripThroughUnicode) {
    std::string all;
    for (int i = 0; i < 256; ++i)
        all.push_back(char(i));
    const QString u = FromCp1251(all);
    ASSERT_EQ(u.size(), 256);
    EXPECT_EQ(ToCp1251(u), all);
    EXPECT_TRUE(CanEncodeCp1251(u));
    EXPECT_NE(u[0x98], QChar(0xFFFD));
    EXPECT_EQ(u[0xC0], QChar(u'А'));
    EXPECT_EQ(u[0xB8], QChar(u'ё'));
    EXPECT_EQ(u[0x88], QChar(u'€'));
}

TEST(Cp1251, CharactersOutsideTheCodePageAreNotEncodable) {
    EXPECT_FALSE(CanEncodeCp1251(QStringLiteral("日本")));
    EXPECT_FALSE(CanEncodeCp1251(QChar(0x0098))); // the C1 control is not the byte 98
    EXPECT_EQ(ToCp1251(QStringLiteral("Я日")), std::string("\xDF?"));
}

#ifndef Q_OS_WIN
// A file name in Windows-1251 (as a Windows archive unpacks it) reaches us from Qt with its bad
// bytes replaced; the path still names that file.
TEST(NativePathTest, NameInWindows1251IsFoundAgain) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string folder = QFile::encodeName(dir.path()).toStdString();
    const std::string name = "\xD2\xE5\xF1\xF2.exm"; // "Тест.exm" in Windows-1251
    const auto create = [&](const std::string& file) {
        std::FILE* f = std::fopen((folder + "/" + file).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs(file.c_str(), f);
        std::fclose(f);
    };
    create(name);
    create("\xD2\xE5\xF1\xF2.txt");
    const QString shown = PathFromNative(folder + "/" + name);
    ASSERT_TRUE(shown.contains(QChar(QChar::ReplacementCharacter))) << shown.toStdString();
    EXPECT_EQ(NativePath(shown), folder + "/" + name);
    // "Тесу.exm" looks the same to Qt: neither is guessed.
    create("\xD2\xE5\xF1\xF3.exm");
    EXPECT_EQ(NativePath(shown), QFile::encodeName(shown).toStdString());
    EXPECT_EQ(NativePath(dir.path() + QStringLiteral("/Тест.exm")),
              folder + "/" + QStringLiteral("Тест.exm").toUtf8().toStdString());
}
#endif

TEST(FileFilters, ClassicFilterBecomesQtEntries) {
    EXPECT_EQ(QtFileFilters(QStringLiteral(" Examora Files (*.exm) |*.exm||")),
              QStringList{QStringLiteral("Examora Files (*.exm)")});
    EXPECT_EQ(QtFileFilters(QStringLiteral(" Text |*.txt| All |*.*||")),
              (QStringList{QStringLiteral("Text (*.txt)"), QStringLiteral("All (*.*)")}));
}

TEST(FileErrorTextTest, NamesTheFileTheActionAndTheCause) {
    const QString t = FileErrorText({FileError::Action::Create, "/tmp/нет/отчет.txt", ENOENT});
    EXPECT_TRUE(t.contains(QStringLiteral("/tmp/нет/отчет.txt")));
    EXPECT_TRUE(t.contains(QStringLiteral("создать")));
    EXPECT_TRUE(t.contains(QStringLiteral("не найдены")));
    EXPECT_TRUE(
        FileErrorText({FileError::Action::Open, "x", 9999}).contains(QStringLiteral("9999")));
    // What Windows says of a file another program holds.
    EXPECT_TRUE(FileErrorText({FileError::Action::Replace, "x", EBUSY})
                    .contains(QStringLiteral("в другой программе")));
}

TEST(FileErrorTextTest, RefusedFilesSayWhyWhateverTheCode) {
    struct Case {
        FileError error;
        QString expected;
    };
    const Case cases[] = {
        {{FileError::Action::Open, "/dev/zero", 0, FileError::Cause::NotAFile},
         QStringLiteral("не является файлом")},
        {{FileError::Action::Create, "fifo", 0, FileError::Cause::NotAFile},
         QStringLiteral("не является файлом")},
        {{FileError::Action::Open, "long.exm", 0, FileError::Cause::LineTooLong, 3000000000},
         QStringLiteral("строка 3000000000 длиннее 64 МБ")},
        {{FileError::Action::Open, "many.exm", 0, FileError::Cause::TooManyLines, 2000000001},
         QStringLiteral("больше 2000000000 строк")},
    };
    for (const Case& c : cases) {
        const QString t = FileErrorText(c.error);
        EXPECT_TRUE(t.contains(c.expected)) << t.toStdString();
        EXPECT_TRUE(t.contains(QString::fromStdString(c.error.path))) << t.toStdString();
        EXPECT_FALSE(t.contains(QStringLiteral("Системная ошибка"))) << t.toStdString();
    }
}

// Puts a name into the dialog's name field as typing does. selectFile() would leave the field
// alone whenever it has the focus, and accepting then opens the current folder instead.
void typeName(QFileDialog& dialog, const QString& name) {
    auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(field, nullptr);
    field->setText(name);
}

// The real Qt dialogs, picking a file in another folder: the choice comes back whole, no
// read-only check box is offered, and the current folder stays where it was, so the help files
// are still found there.
class QtFileDialog : public ::testing::TestWithParam<bool> {};

TEST_P(QtFileDialog, ChoosingElsewhereLeavesTheCurrentFolder) {
    const bool save = GetParam();
    QTemporaryDir here;
    QTemporaryDir elsewhere;
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(here.path()));
    const QString chosen = QDir(elsewhere.path()).filePath(QStringLiteral("тест.exm"));

    bool sawCheckBox = true;
    const test::ModalAnswer answer([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        if (!dialog)
            return false;
        sawCheckBox = !dialog->findChildren<QCheckBox*>().isEmpty();
        typeName(*dialog, chosen);
        static_cast<QDialog*>(dialog)->accept(); // through the file dialog's own checks
        return true;
    });

    FileDialogOptions options;
    options.filter = QStringLiteral(" Examora Files (*.exm) |*.exm||");
    options.defaultExtension = QStringLiteral("exm");
    QtServices qt;
    const FileChoice choice =
        save ? qt.saveFileDialog(nullptr, options) : qt.openFileDialog(nullptr, options);
    const QString after = QDir::currentPath();
    QDir::setCurrent(previous);

    ASSERT_GT(answer.answers(), 0);
    EXPECT_TRUE(choice.accepted);
    EXPECT_EQ(choice.path, chosen);
    EXPECT_EQ(choice.fileName, QStringLiteral("тест.exm"));
    EXPECT_FALSE(sawCheckBox);
    EXPECT_EQ(after, QDir(here.path()).absolutePath());
}

INSTANTIATE_TEST_SUITE_P(Kinds, QtFileDialog, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Save" : "Open"; });

// The type picked in the save dialog's list comes back, and a name typed without extension
// takes that type's extension.
TEST(QtSaveDialog, ChosenTypeGivesItsIndexAndExtension) {
    QTemporaryDir folder;
    const test::ModalAnswer answer([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        if (!dialog)
            return false;
        auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        EXPECT_NE(types, nullptr);
        if (types)
            types->setCurrentIndex(1); // as the user picks it
        typeName(*dialog, QDir(folder.path()).filePath(QStringLiteral("вопросы")));
        static_cast<QDialog*>(dialog)->accept();
        return true;
    });

    FileDialogOptions options;
    options.filter = QStringLiteral(" GIFT |*.gift| Aiken |*.txt||");
    options.defaultExtension = QStringLiteral("gift");
    const FileChoice choice = QtServices().saveFileDialog(nullptr, options);
    ASSERT_GT(answer.answers(), 0);
    EXPECT_TRUE(choice.accepted);
    EXPECT_EQ(choice.filterIndex, 1);
    EXPECT_EQ(choice.fileName, QStringLiteral("вопросы.txt"));
}

TEST(FileFilters, SuffixOfTheFirstPlainPattern) {
    EXPECT_EQ(FilterSuffix(QStringLiteral("GIFT (*.gift)")), QStringLiteral("gift"));
    EXPECT_EQ(FilterSuffix(QStringLiteral("GIFT, Aiken (*.gift *.txt)")), QStringLiteral("gift"));
    EXPECT_EQ(FilterSuffix(QStringLiteral("All (*.*)")), QString());
    EXPECT_EQ(FilterSuffix(QStringLiteral("All (*)")), QString());
    EXPECT_EQ(FilterSuffix(QStringLiteral("Plain")), QString());
}

} // namespace
} // namespace examora
