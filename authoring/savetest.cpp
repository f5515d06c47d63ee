#include "savetest.h"

#include "services.h"
#include "testfile.h"
#include "testfileoptions.h"

namespace examora {

bool SaveTestText(QWidget* owner, const std::string& testText) {
    if (testText.empty()) {
        ShowWarning(owner, QStringLiteral("Вы должны сначала составить тест!"));
        return false;
    }
    const FileChoice choice = services().saveFileDialog(owner, TestFileDialogOptions(true));
    if (!choice.accepted)
        return false;
    if (auto error = WriteTestFile(NativePath(choice.path), testText)) {
        services().fileError(owner, *error);
        return false;
    }
    return true;
}

} // namespace examora
