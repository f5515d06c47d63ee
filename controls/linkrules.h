// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace examora {

// Where a link label's text leads: a text beginning with "www." (in any case) gets "http://"
// in front; anything else is taken as it stands.
QString LinkTarget(const QString& windowText);

// "Visit " or "E-mail " and the target without its "http://" or "mailto:"; any other target is
// its own tip.
QString MakeTipText(const QString& target);

} // namespace examora
