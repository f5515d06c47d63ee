// SPDX-License-Identifier: GPL-3.0-or-later
#include "teacherpassword.h"

#include "commandids.h"
#include "helpfile.h"
#include "journalids.h"
#include "services.h"

#include <QByteArray>
#include <QDialog>
#include <QLineEdit>
#include <sodium.h>

namespace examora {
namespace {

const DialogTemplate kPasswordTemplate{
    0,
    "Examora ::: Пароль учителя",
    "MS Sans Serif",
    8,
    230,
    58,
    ws::SystemMenu,
    {
        {IDC_STATIC, ControlKind::Static, "Пароль учителя:", 10, 9, 150, 9, 0},
        {IDC_TEACHER_PASSWORD, ControlKind::Edit, "", 10, 20, 150, 13,
         cs::TabStop | cs::AutoHScroll | cs::Password},
        {IDOK, ControlKind::DefPushButton, "OK", 170, 8, 50, 15, cs::Flat | cs::TabStop},
        {IDCANCEL, ControlKind::PushButton, "Отмена", 170, 27, 50, 15, cs::Flat | cs::TabStop},
    },
    {},
};

bool sodiumReady() {
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// The password's bytes, wiped when they go.
struct SecretBytes {
    QByteArray bytes;
    explicit SecretBytes(const QString& text) : bytes(text.toUtf8()) {}
    ~SecretBytes() { sodium_memzero(bytes.data(), static_cast<std::size_t>(bytes.size())); }
    SecretBytes(const SecretBytes&) = delete;
    SecretBytes& operator=(const SecretBytes&) = delete;
};

} // namespace

QString HashTeacherPassword(const QString& password) {
    if (!sodiumReady())
        return QString();
    SecretBytes secret(password);
    char hash[crypto_pwhash_STRBYTES];
    // The interactive costs: a fraction of a second and 64 MiB on a school computer.
    if (crypto_pwhash_str(
            hash, secret.bytes.constData(), static_cast<unsigned long long>(secret.bytes.size()),
            crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return QString();
    return QString::fromLatin1(hash);
}

bool CheckTeacherPassword(const QString& hash, const QString& password) {
    if (!sodiumReady() || hash.isEmpty())
        return false;
    const QByteArray stored = hash.toLatin1();
    SecretBytes secret(password);
    return crypto_pwhash_str_verify(stored.constData(), secret.bytes.constData(),
                                    static_cast<unsigned long long>(secret.bytes.size())) == 0;
}

CPasswordDlg::CPasswordDlg() : Dialog(kPasswordTemplate) {
    // F1: the settings' page, where the password is set, not the pupil's.
    OnCommand(ID_HELP, [] { OpenHelpFile(QStringLiteral("help_settings.html")); });
}

void CPasswordDlg::OnOK() {
    // Read straight from the field: a password is no Windows-1251 test text.
    if (auto* field = control<QLineEdit>(IDC_TEACHER_PASSWORD)) {
        m_strPassword = field->text();
        field->clear();
    }
    EndDialog(IDOK);
}

bool AskTeacherPassword(QWidget* owner, const QString& hash) {
    if (hash.isEmpty())
        return true;
    CPasswordDlg dlg;
    if (dlg.DoModal(owner) != IDOK)
        return false;
    const bool right = CheckTeacherPassword(hash, dlg.m_strPassword);
    dlg.m_strPassword.fill(QChar(u'\0'));
    if (!right)
        ShowWarning(owner, QStringLiteral("Неверный пароль учителя."));
    return right;
}

} // namespace examora
