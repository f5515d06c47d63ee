// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dialogtemplate.h"

#include <QString>
#include <vector>

namespace examora {

// The names a screen reader gives the controls of a template, taken from the captions the dialog
// shows beside them: a field by the group box around it when it is the only field there, else by
// the label on its left or just above it, else by the titled group around it; a button or radio
// button by its text, a radio button without text by the field on its row. One name per control
// in template order; empty where nothing names a control, or where its own text does (buttons).
std::vector<QString> AccessibleNames(const DialogTemplate& tpl);

// A caption as it is read: without the mnemonic marker and a closing colon.
QString SpokenCaption(const QString& caption);

// Combo boxes, wherever made (the program's windows, the file dialogs), are read by their caption:
// their accessible name, else the label they are the buddy of, else the label on their left on
// their row; their current text is their value. Qt's own reading on Linux gives the current text
// as the name. Once the application object exists, before the first window.
void InstallCaptionNames();

} // namespace examora
