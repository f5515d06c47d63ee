// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace examora {

// Longest test whose questions a run shuffles: the order is kept in memory, one int a question.
inline constexpr int kMaxShuffledQuestions = 1'000'000;

// The order a run shows a test in: a permutation of its question blocks and, for each block, of
// its four answers, all drawn from one seed. The draw uses only the standard's fully defined
// engine and our own arithmetic on it, so a seed gives the same order on every system and in
// every build, and a run cut short can be shown again exactly as it was.
class RunOrder {
  public:
    // The file's own order.
    RunOrder() = default;
    // count blocks, each part shuffled or not; count at most kMaxShuffledQuestions when the
    // questions are shuffled.
    static RunOrder Draw(int count, std::uint64_t seed, bool shuffleQuestions, bool shuffleAnswers);

    bool ShufflesQuestions() const { return !m_blocks.empty(); }
    bool ShufflesAnswers() const { return m_shuffleAnswers; }
    bool IsShuffled() const { return ShufflesQuestions() || ShufflesAnswers(); }
    std::uint64_t seed() const { return m_seed; }

    // The block (0-based in the file) shown at position (0-based); a position past the drawn
    // ones is its own block, as in the file.
    int BlockAt(int position) const;
    // For a block (0-based in the file): the file's answer (0..3) behind each button (0..3).
    std::array<int, 4> AnswersOf(int block) const;

  private:
    std::uint64_t m_seed = 0;
    bool m_shuffleAnswers = false;
    std::vector<int> m_blocks; // empty: the file's order
};

// A fresh seed for a new run, from the system's source of randomness.
std::uint64_t NewRunSeed();

} // namespace examora
