// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QValidator>

namespace examora {

// Lets into a line edit only what Windows-1251 can store.
class Cp1251Validator : public QValidator {
  public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override;
};

} // namespace examora
