// SPDX-License-Identifier: GPL-3.0-or-later
#include "runorder.h"

#include <numeric>
#include <random>
#include <utility>

namespace examora {

namespace {

// A value in [0, bound) without the bias of a plain modulo: draws that fall into the incomplete
// last run of the engine's range are drawn again. std::uniform_int_distribution would do the
// same, but its algorithm differs between standard libraries.
std::uint64_t below(std::mt19937_64& engine, std::uint64_t bound) {
    const std::uint64_t limit = std::mt19937_64::max() - std::mt19937_64::max() % bound;
    for (;;) {
        const std::uint64_t draw = engine();
        if (draw < limit) {
            return draw % bound;
        }
    }
}

template <class It> void shuffle(It first, std::size_t size, std::mt19937_64& engine) {
    // Fisher-Yates from the back; std::shuffle's steps are not fixed by the standard either.
    for (std::size_t i = size; i > 1; --i) {
        const std::size_t j = static_cast<std::size_t>(below(engine, i));
        std::swap(first[i - 1], first[j]);
    }
}

// SplitMix64: spreads a seed and a block number over a seed of the engine, so that each block's
// answers have a stream of their own and need no memory.
std::uint64_t mix(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ULL;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

} // namespace

RunOrder RunOrder::Draw(int count, std::uint64_t seed, bool shuffleQuestions, bool shuffleAnswers) {
    RunOrder order;
    order.m_seed = seed;
    order.m_shuffleAnswers = shuffleAnswers;
    if (shuffleQuestions && count > 1 && count <= kMaxShuffledQuestions) {
        order.m_blocks.resize(static_cast<std::size_t>(count));
        std::iota(order.m_blocks.begin(), order.m_blocks.end(), 0);
        std::mt19937_64 engine(mix(seed));
        shuffle(order.m_blocks.begin(), order.m_blocks.size(), engine);
    }
    return order;
}

int RunOrder::BlockAt(int position) const {
    if (position >= 0 && position < static_cast<int>(m_blocks.size())) {
        return m_blocks[static_cast<std::size_t>(position)];
    }
    return position;
}

std::array<int, 4> RunOrder::AnswersOf(int block) const {
    std::array<int, 4> answers{0, 1, 2, 3};
    if (m_shuffleAnswers) {
        std::mt19937_64 engine(mix(m_seed ^ mix(static_cast<std::uint64_t>(block) + 1)));
        shuffle(answers.begin(), answers.size(), engine);
    }
    return answers;
}

std::uint64_t NewRunSeed() {
    std::random_device source;
    return (static_cast<std::uint64_t>(source()) << 32) ^ source();
}

} // namespace examora
