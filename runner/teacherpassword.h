// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dialog.h"

#include <QString>

namespace examora {

// The teacher's password is kept only as a salted Argon2id hash in libsodium's string form
// ("$argon2id$..."), which carries its own salt and costs.
QString HashTeacherPassword(const QString& password);
// False for a wrong password and for a hash that is not one.
bool CheckTeacherPassword(const QString& hash, const QString& password);

// Asked before the settings and the journal when a password is set.
class CPasswordDlg : public Dialog {
  public:
    CPasswordDlg();

    // What was typed, taken when OK ends the dialog; the field is emptied then.
    QString m_strPassword;

  protected:
    void OnOK() override;
};

// True when no password is set, or the one typed is the teacher's; a wrong one is said so.
bool AskTeacherPassword(QWidget* owner, const QString& hash);

} // namespace examora
