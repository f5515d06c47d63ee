#pragma once

#include <QString>
#include <array>
#include <string>

namespace examora {

// The texts of one question as the user typed them, Windows-1251.
struct TypedQuestion {
    const std::string& info;
    const std::string& question;
    std::array<const std::string*, 4> answers;
    int right; // 0..3, -1 for none
};

// Why a new question cannot be kept yet (all fields filled, a right answer marked), or an empty
// string. The builder and the editor's adding refuse in the same order with the same words.
QString MissingInputRefusal(const TypedQuestion& q);

// Why these texts cannot go into a test file as they are: a character that would change how
// every reader takes the file apart. Empty when the texts are safe.
QString UnsafeTextRefusal(const TypedQuestion& q);

} // namespace examora
