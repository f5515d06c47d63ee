#pragma once

#include <QString>

namespace examora {

// Opens a link with the desktop's handler; when the desktop refuses, starts the default handler
// of HTML documents with the target as its last argument. Returns a code of linkrules.h: above
// 32 on success. Only http, https and mailto targets are opened; any other is refused with
// launch::AccessDenied before anything is asked of the desktop.
int LaunchLink(const QString& target);

} // namespace examora
