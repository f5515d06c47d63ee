// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "question.h"

#include <string>

namespace examora {

// The question fields of the builder and the editor, under their dialogs' names: six
// Windows-1251 texts and the right answer (0..3, -1 for none). Each dialog binds them to its
// controls in its own exchange.
class QuestionFields {
  public:
    // The question as the fields hold it: the one place a typed question is read from them.
    Question Typed() const;
    // The six texts of q into the fields; the right answer is left to the caller.
    void SetTexts(const Question& q);
    // Empties the six texts; the right answer stays.
    void ClearTexts();

    std::string m_strInfo;
    std::string m_strQuestion;
    std::string m_strAnswer1;
    std::string m_strAnswer2;
    std::string m_strAnswer3;
    std::string m_strAnswer4;
    int m_nRightAnswer = -1;
};

} // namespace examora
