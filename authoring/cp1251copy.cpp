// SPDX-License-Identifier: GPL-3.0-or-later
#include "cp1251copy.h"

#include "atomicfile.h"
#include "exchange.h"
#include "services.h"
#include "testfileoptions.h"
#include "unicode1251.h"
#include "utf8test.h"

namespace examora {

namespace {

constexpr int kNamedCharacters = 5;

QString missingText(const std::vector<char32_t>& missing) {
    QStringList names;
    for (std::size_t i = 0; i < missing.size() && i < kNamedCharacters; ++i)
        names << QString::fromStdString(formats::DescribeCharacter(missing[i]));
    QString text = names.join(QStringLiteral(", "));
    if (missing.size() > kNamedCharacters)
        text += QStringLiteral(" и ещё %1").arg(missing.size() - kNamedCharacters);
    return QStringLiteral("\n\nЭтих знаков в Windows-1251 нет, в копии вместо них будет «?»: %1.")
        .arg(text);
}

} // namespace

bool OfferCp1251Copy(QWidget* owner, FileChoice& choice) {
    std::string bytes;
    // A file that cannot be read is the opening's own error to report.
    if (formats::ReadFileBytes(NativePath(choice.path), bytes))
        return true;
    const std::optional<formats::Utf8Test> test = formats::RecogniseUtf8Test(bytes);
    if (!test)
        return true;
    QString text =
        QStringLiteral("Файл «%1» сохранён в кодировке UTF-8, а тесты читаются в Windows-1251: "
                       "русские буквы выглядели бы как непонятные знаки.\n\nСохранить копию "
                       "теста в Windows-1251 и открыть её? Сам файл останется как есть.")
            .arg(choice.fileName);
    if (!test->missing.empty())
        text += missingText(test->missing);
    if (!AskYesNo(owner, text, QStringLiteral("Тест в кодировке UTF-8")))
        return false;
    const FileChoice target = services().saveFileDialog(owner, TestFileDialogOptions(true));
    if (!target.accepted)
        return false;
    const std::string targetPath = NativePath(target.path);
    if (auto error = formats::RefuseSameFile(NativePath(choice.path), targetPath)) {
        services().fileError(owner, *error);
        return false;
    }
    if (auto error = WriteFileAtomically(targetPath, test->cp1251)) {
        services().fileError(owner, *error);
        return false;
    }
    choice.path = target.path;
    choice.fileName = target.fileName;
    return true;
}

} // namespace examora
