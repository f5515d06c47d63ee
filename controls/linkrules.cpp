// SPDX-License-Identifier: GPL-3.0-or-later
#include "linkrules.h"

namespace examora {
namespace {

const QString kHttp = QStringLiteral("http://");
const QString kMailto = QStringLiteral("mailto:");

} // namespace

QString LinkTarget(const QString& windowText) {
    if (windowText.startsWith(QLatin1String("www."), Qt::CaseInsensitive))
        return kHttp + windowText;
    return windowText;
}

QString MakeTipText(const QString& target) {
    if (target.startsWith(kHttp, Qt::CaseInsensitive))
        return QStringLiteral("Visit ") + target.mid(kHttp.size());
    if (target.startsWith(kMailto, Qt::CaseInsensitive))
        return QStringLiteral("E-mail ") + target.mid(kMailto.size());
    return target;
}

} // namespace examora
