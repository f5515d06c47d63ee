// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "services.h"

namespace examora {

// The file dialogs for test files (main window, builder, editor): test files only, and a
// question before an existing file is replaced.
inline FileDialogOptions TestFileDialogOptions(bool saving) {
    FileDialogOptions options;
    options.filter = QStringLiteral(" Examora Files (*.exm) |*.exm||");
    options.defaultExtension = QStringLiteral("exm");
    options.confirmOverwrite = saving;
    return options;
}

} // namespace examora
