// SPDX-License-Identifier: GPL-3.0-or-later
#include "questionfields.h"

namespace examora {

Question QuestionFields::Typed() const {
    return {m_strInfo,
            m_strQuestion,
            {m_strAnswer1, m_strAnswer2, m_strAnswer3, m_strAnswer4},
            m_nRightAnswer};
}

void QuestionFields::SetTexts(const Question& q) {
    m_strInfo = q.info;
    m_strQuestion = q.question;
    m_strAnswer1 = q.answers[0];
    m_strAnswer2 = q.answers[1];
    m_strAnswer3 = q.answers[2];
    m_strAnswer4 = q.answers[3];
}

void QuestionFields::ClearTexts() {
    SetTexts(Question{});
}

} // namespace examora
