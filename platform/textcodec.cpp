#include "textcodec.h"

#include <QHash>
#include <QtCore5Compat/QTextCodec>
#include <array>

namespace examora {
namespace {

// 0x98 has no character in Windows-1251; it gets a private-use code point so that it survives
// a trip through a widget and is visible there.
constexpr char16_t kUnassigned98 = 0xF898;

struct Tables {
    std::array<char16_t, 256> toUnicode{};
    QHash<char16_t, unsigned char> fromUnicode;
};

const Tables& tables() {
    static const Tables t = [] {
        Tables tb;
        QTextCodec* codec = QTextCodec::codecForName("windows-1251");
        QByteArray all(256, '\0');
        for (int i = 0; i < 256; ++i)
            all[i] = char(i);
        const QString u = codec ? codec->toUnicode(all) : QString();
        for (int i = 0; i < 256; ++i) {
            char16_t c = (u.size() == 256) ? char16_t(u[i].unicode()) : char16_t(i);
            if (i == 0x98 || c == 0xFFFD)
                c = (i == 0x98) ? kUnassigned98 : char16_t(i);
            tb.toUnicode[i] = c;
            tb.fromUnicode.insert(c, static_cast<unsigned char>(i));
        }
        return tb;
    }();
    return t;
}

} // namespace

QString FromCp1251(std::string_view bytes) {
    const Tables& t = tables();
    QString out(qsizetype(bytes.size()), Qt::Uninitialized);
    QChar* d = out.data();
    for (unsigned char b : bytes)
        *d++ = QChar(t.toUnicode[b]);
    return out;
}

std::string ToCp1251(const QString& text) {
    const Tables& t = tables();
    std::string out;
    out.reserve(size_t(text.size()));
    for (QChar c : text) {
        auto it = t.fromUnicode.constFind(c.unicode());
        out.push_back(it == t.fromUnicode.constEnd() ? '?' : char(*it));
    }
    return out;
}

bool CanEncodeCp1251(QChar c) {
    return tables().fromUnicode.contains(c.unicode());
}

bool CanEncodeCp1251(const QString& text) {
    for (QChar c : text)
        if (!CanEncodeCp1251(c))
            return false;
    return true;
}

} // namespace examora
