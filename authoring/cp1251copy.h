// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

namespace examora {

struct FileChoice;

// A test file that an editor saved in UTF-8 would run as mojibake: before it is opened, a
// question offers a copy in Windows-1251 and names the characters that code page has no place
// for; the file itself is never changed. True with choice naming the file to open (the copy
// when one was written), false when nothing is to be opened.
bool OfferCp1251Copy(QWidget* owner, FileChoice& choice);

} // namespace examora
