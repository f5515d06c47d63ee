// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <stdexcept>
#include <string>

namespace player {

// The one error type of the form layer: a handler step throws it, the layer's event dispatch
// catches it and shows the default error report. Kept free of Qt so the quiz logic can raise it.
// The text is Windows-1251.
class FormError : public std::runtime_error {
  public:
    explicit FormError(const std::string& text) : std::runtime_error(text) {}
};

} // namespace player
