#include "uppercp1251.h"

#include <array>

namespace examora {

namespace {

constexpr std::array<unsigned char, 256> makeUpperTable() {
    std::array<unsigned char, 256> table{};
    for (int b = 0; b < 256; ++b) {
        table[static_cast<std::size_t>(b)] = static_cast<unsigned char>(b);
    }
    for (int b = 'a'; b <= 'z'; ++b) {
        table[static_cast<std::size_t>(b)] = static_cast<unsigned char>(b - 0x20);
    }
    // а..я -> А..Я
    for (int b = 0xE0; b <= 0xFF; ++b) {
        table[static_cast<std::size_t>(b)] = static_cast<unsigned char>(b - 0x20);
    }
    // The letters outside the two runs, lower -> upper.
    constexpr unsigned char kPairs[][2] = {
        {0x83, 0x81}, // ѓ Ѓ
        {0x90, 0x80}, // ђ Ђ
        {0x9A, 0x8A}, // љ Љ
        {0x9C, 0x8C}, // њ Њ
        {0x9D, 0x8D}, // ќ Ќ
        {0x9E, 0x8E}, // ћ Ћ
        {0x9F, 0x8F}, // џ Џ
        {0xA2, 0xA1}, // ў Ў
        {0xB3, 0xB2}, // і І
        {0xB4, 0xA5}, // ґ Ґ
        {0xB8, 0xA8}, // ё Ё
        {0xBA, 0xAA}, // є Є
        {0xBC, 0xA3}, // ј Ј
        {0xBE, 0xBD}, // ѕ Ѕ
        {0xBF, 0xAF}, // ї Ї
    };
    for (const auto& pair : kPairs) {
        table[pair[0]] = pair[1];
    }
    return table;
}

constexpr std::array<unsigned char, 256> kUpperTable = makeUpperTable();

} // namespace

char UpperCp1251(char c) {
    return static_cast<char>(kUpperTable[static_cast<unsigned char>(c)]);
}

std::string UpperCp1251(std::string_view s) {
    std::string upper(s);
    for (char& c : upper) {
        c = UpperCp1251(c);
    }
    return upper;
}

} // namespace examora
