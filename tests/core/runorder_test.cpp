// SPDX-License-Identifier: GPL-3.0-or-later
#include "runorder.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <numeric>
#include <set>
#include <vector>

namespace examora {
namespace {

std::vector<int> blocksOf(const RunOrder& order, int count) {
    std::vector<int> blocks;
    blocks.reserve(static_cast<std::size_t>(count));
    for (int p = 0; p < count; ++p) {
        blocks.push_back(order.BlockAt(p));
    }
    return blocks;
}

bool isPermutation(std::vector<int> values) {
    std::sort(values.begin(), values.end());
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (values[i] != static_cast<int>(i)) {
            return false;
        }
    }
    return true;
}

struct DrawCase {
    int count;
    bool questions;
    bool answers;
};

class RunOrderDraw : public ::testing::TestWithParam<DrawCase> {};

TEST_P(RunOrderDraw, EveryDrawIsAPermutationAndTheSameSeedGivesTheSameOrder) {
    const DrawCase c = GetParam();
    for (std::uint64_t seed : {0ULL, 1ULL, 42ULL, 0x8000000000000005ULL, ~0ULL}) {
        const RunOrder order = RunOrder::Draw(c.count, seed, c.questions, c.answers);
        const RunOrder again = RunOrder::Draw(c.count, seed, c.questions, c.answers);
        const std::vector<int> blocks = blocksOf(order, c.count);
        EXPECT_TRUE(isPermutation(blocks)) << seed;
        EXPECT_EQ(blocksOf(again, c.count), blocks) << seed;
        if (!c.questions) {
            std::vector<int> identity(static_cast<std::size_t>(c.count));
            std::iota(identity.begin(), identity.end(), 0);
            EXPECT_EQ(blocks, identity) << seed;
        }
        // Past the drawn blocks a position is its own block.
        EXPECT_EQ(order.BlockAt(c.count), c.count);
        EXPECT_EQ(order.BlockAt(c.count + 6), c.count + 6);
        for (int b = 0; b < c.count; ++b) {
            const std::array<int, 4> answers = order.AnswersOf(b);
            EXPECT_TRUE(isPermutation({answers.begin(), answers.end()})) << seed << " " << b;
            EXPECT_EQ(again.AnswersOf(b), answers);
            if (!c.answers) {
                EXPECT_EQ(answers, (std::array<int, 4>{0, 1, 2, 3}));
            }
        }
        EXPECT_EQ(order.IsShuffled(), (c.questions && c.count > 1) || c.answers);
    }
}

INSTANTIATE_TEST_SUITE_P(Counts, RunOrderDraw,
                         ::testing::Values(DrawCase{0, true, true}, DrawCase{1, true, true},
                                           DrawCase{2, true, false}, DrawCase{3, false, true},
                                           DrawCase{10, true, true}, DrawCase{57, true, false},
                                           DrawCase{57, false, false}),
                         [](const auto& info) {
                             const DrawCase& c = info.param;
                             return std::to_string(c.count) + (c.questions ? "Questions" : "") +
                                    (c.answers ? "Answers" : "") +
                                    (c.questions || c.answers ? "" : "InFileOrder");
                         });

// The order of a seed is part of the journal: a run cut short is shown again from its seed, on
// another computer too. These are the engine's fixed numbers through our own draw.
TEST(RunOrder, ASeedGivesTheSameOrderOnEverySystem) {
    const RunOrder order = RunOrder::Draw(10, 20261224, true, true);
    EXPECT_EQ(blocksOf(order, 10), (std::vector<int>{6, 8, 4, 9, 2, 3, 7, 5, 0, 1}));
    EXPECT_EQ(order.AnswersOf(0), (std::array<int, 4>{2, 1, 0, 3}));
}

TEST(RunOrder, SeedsGiveDifferentOrders) {
    std::set<std::vector<int>> orders;
    for (std::uint64_t seed = 0; seed < 100; ++seed) {
        orders.insert(blocksOf(RunOrder::Draw(12, seed, true, false), 12));
    }
    // 12! orders: two seeds of a hundred meeting on one would be a broken draw.
    EXPECT_EQ(orders.size(), 100u);
    const RunOrder one = RunOrder::Draw(12, 7, false, true);
    std::set<std::array<int, 4>> answerOrders;
    for (int b = 0; b < 12; ++b) {
        answerOrders.insert(one.AnswersOf(b));
    }
    EXPECT_GT(answerOrders.size(), 6u) << "each block draws its own answer order";
}

// Pearson's statistic of counts that should each be total / counts.size().
double chiSquare(const std::vector<int>& counts) {
    const double total = std::accumulate(counts.begin(), counts.end(), 0.0);
    const double expected = total / static_cast<double>(counts.size());
    double sum = 0;
    for (int n : counts) {
        sum += (n - expected) * (n - expected) / expected;
    }
    return sum;
}

// Over 10,000 seeds each question comes first, and each answer onto button 1, about equally
// often. The bounds are chi-square at p = 0.001 (9 and 3 degrees of freedom); the seeds are
// fixed, so the figures are the same at every run.
TEST(RunOrder, OverTenThousandDrawsEveryQuestionIsFirstAboutEquallyOften) {
    constexpr int kQuestions = 10;
    std::vector<int> first(kQuestions), last(kQuestions), onButton1(4);
    for (std::uint64_t seed = 0; seed < 10000; ++seed) {
        const RunOrder order = RunOrder::Draw(kQuestions, seed, true, true);
        ++first[static_cast<std::size_t>(order.BlockAt(0))];
        ++last[static_cast<std::size_t>(order.BlockAt(kQuestions - 1))];
        ++onButton1[static_cast<std::size_t>(order.AnswersOf(static_cast<int>(seed % 7))[0])];
    }
    EXPECT_LT(chiSquare(first), 27.88);
    EXPECT_LT(chiSquare(last), 27.88);
    EXPECT_LT(chiSquare(onButton1), 16.27);
    for (int n : first) {
        EXPECT_GT(n, 0);
    }
}

} // namespace
} // namespace examora
