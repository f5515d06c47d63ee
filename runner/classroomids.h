// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace examora {

// Menu items of the class server's tests, in "Дополнительно" (after those of journalids.h).
inline constexpr int ID_PUBLISH_TEST = 32797;
inline constexpr int ID_CLASSROOM = 32798;

} // namespace examora
