// SPDX-License-Identifier: GPL-3.0-or-later
#include "textcodec.h"

#include "cp1251.h"

namespace examora {

QString FromCp1251(std::string_view bytes) {
    QString out(qsizetype(bytes.size()), Qt::Uninitialized);
    QChar* d = out.data();
    for (unsigned char b : bytes)
        *d++ = QChar(Cp1251ToUtf16(b));
    return out;
}

std::string ToCp1251(const QString& text) {
    std::string out;
    out.reserve(size_t(text.size()));
    for (QChar c : text)
        out.push_back(char(Utf16ToCp1251(c.unicode()).value_or('?')));
    return out;
}

bool CanEncodeCp1251(QChar c) {
    return Utf16ToCp1251(c.unicode()).has_value();
}

bool CanEncodeCp1251(const QString& text) {
    for (QChar c : text)
        if (!CanEncodeCp1251(c))
            return false;
    return true;
}

} // namespace examora
