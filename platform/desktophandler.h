#pragma once

#include <QUrl>

namespace examora {

// Whether the desktop has a program to open this link or file with. Qt reports an open as done
// as soon as the desktop's opener starts, even when that opener then finds nothing to run; asking
// first keeps a link from looking visited when nothing opened. Where this cannot be told, true.
bool DesktopCanOpen(const QUrl& url);

} // namespace examora
