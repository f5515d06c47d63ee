// SPDX-License-Identifier: GPL-3.0-or-later
#include "savetest.h"

#include "services.h"
#include "testfile.h"
#include "testfileoptions.h"

namespace examora {

bool SaveTestText(QWidget* owner, const std::string& testText,
                  const std::optional<ExamSettings>& exam) {
    if (testText.empty()) {
        ShowWarning(owner, QStringLiteral("Вы должны сначала составить тест!"));
        return false;
    }
    const FileChoice choice = services().saveFileDialog(owner, TestFileDialogOptions(true));
    if (!choice.accepted)
        return false;
    const std::string path = NativePath(choice.path);
    if (auto error = WriteTestFile(path, testText)) {
        services().fileError(owner, *error);
        return false;
    }
    if (auto error = WriteExamSettingsFile(path, exam))
        services().fileError(owner, *error);
    return true;
}

} // namespace examora
