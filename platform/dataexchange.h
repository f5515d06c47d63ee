// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <string>

class QWidget;

namespace examora {

class BoundControl;
class Dialog;

// One run of a dialog's bindings, in one direction: copy out (members to controls) or copy in.
// A dialog lists its bindings once, in order, and the same list serves both directions.
class DataExchange {
  public:
    DataExchange(Dialog& dialog, bool saveAndValidate);

    bool saving() const { return m_saving; }

    // Windows-1251 text; multi-line edits show the CR LF of the member as line breaks.
    void text(int id, std::string& value);
    // Unicode text as typed, for what is never written to a Windows-1251 file (cs::Unicode).
    void text(int id, QString& value);
    // Decimal integers; text that is not one leaves the member as it was.
    void text(int id, int& value);
    // Doubles with up to 15 significant digits, so whole numbers show without a point.
    void text(int id, double& value);
    // Index of the checked button of the radio group starting at firstId; -1 for none.
    void radio(int firstId, int& index);
    // Binds a control object to the widget with this id.
    void control(int id, BoundControl& object);

  private:
    QWidget* widget(int id) const;

    Dialog& m_dialog;
    bool m_saving;
};

// Text of an edit, label, button or group box, as the user sees it.
QString ControlText(const QWidget* widget);
void SetControlText(QWidget* widget, const QString& text);

} // namespace examora
