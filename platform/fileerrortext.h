// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "fileerror.h"

#include <QString>

namespace examora {

// The text of the file-error box: which file, what could not be done, and why, in Russian.
QString FileErrorText(const FileError& error);

} // namespace examora
