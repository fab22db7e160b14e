// The 16-bit shift register: its exact sequences, its period, and seed 0.
#include <gtest/gtest.h>

#include <vector>

#include "FoundationTestSupport.h"
#include "utility/Sources/RandomNumberGenerator.h"

using Global::RandomNumberGenerator;

namespace
{
// Returns the next parCount values in the order they are drawn.
std::vector<unsigned short> Draw(RandomNumberGenerator& parGenerator, int parCount)
{
    std::vector<unsigned short> values;
    for (int i = 0; i < parCount; ++i)
        values.push_back(parGenerator.Rand());
    return values;
}

TEST(RandomNumberGenerator, SequencesAreExact)
{
    struct
    {
        unsigned short seed;
        std::vector<unsigned short> expected;
    } const cases[] = {
        {1, {32768, 16384, 8192, 4096, 2048, 1024}},
        {44257, {22128, 43832, 21916, 10958, 5479, 35507}},
        {12345, {38940, 19470, 9735, 4867, 35201, 50368}},
        {65535, {32767, 16383, 8191}},
    };
    for (auto const& sequence : cases)
    {
        RandomNumberGenerator generator(sequence.seed);
        EXPECT_EQ(Draw(generator, static_cast<int>(sequence.expected.size())), sequence.expected)
            << "seed " << sequence.seed;
    }
}

// For each seed, 65535 draws must give every nonzero 16-bit value exactly once. The last draw is
// the seed itself, so the sequence is back where it began.
TEST(RandomNumberGenerator, RunsThroughEveryNonZeroValueOnce)
{
    for (unsigned short const seed : {1, 44257, 65535})
    {
        RandomNumberGenerator generator(seed);
        // Indexed by the drawn value, so it needs 65536 entries; entry 0 stays unused.
        std::vector<bool> seen(65536, false);
        unsigned short last = 0;
        for (int i = 0; i < 65535; ++i)
        {
            last = generator.Rand();
            ASSERT_NE(last, 0);
            ASSERT_FALSE(seen[last]) << "seed " << seed << ", draw " << i;
            seen[last] = true;
        }
        EXPECT_EQ(last, seed);
    }
}

// A zero seed is reported once, when the generator is built, and every draw then stays 0.
TEST(RandomNumberGenerator, SeedZeroIsReportedAndStaysZero)
{
    std::vector<unsigned short> values;
    auto const reports = FoundationTest::ReportsDuring([&] {
        RandomNumberGenerator generator(0);
        values = Draw(generator, 3);
    });
    ASSERT_EQ(FoundationTest::Summaries(reports), std::vector<std::string>{"Error|lfsr != 0"});
    EXPECT_EQ(reports[0].file, "Sources/RandomNumberGenerator.cpp");
    EXPECT_EQ(values, (std::vector<unsigned short>{0, 0, 0}));
}
} // namespace
