#include "journalfilter.h"

namespace examora {

QString SearchKey(const QString& text) {
    QString key = text.toCaseFolded();
    key.replace(QChar(0x0451), QChar(0x0435)); // ё (Ё folds to it) → е
    return key;
}

} // namespace examora
