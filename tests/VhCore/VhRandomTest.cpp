/*
 * Compares the random generator with two independent models: the standard library's minstd_rand
 * for whole sequences, and a 32-bit formula for single steps on arbitrary input. Further tests fix
 * how seeds are reduced, how doubles come from the state, and that time seeds and system random
 * bytes differ between calls.
 */
#include "VhRandom.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace
{
constexpr int32_t M = 2147483647;

// The step as 32-bit Schrage arithmetic with wrapping products, spelled out with unsigned
// operations so the oracle itself has no overflow.
int32_t WrappingSchrageStep(int32_t x)
{
    const uint32_t product = 48271u * static_cast<uint32_t>(x);
    const uint32_t multiple = static_cast<uint32_t>(x / 44488) * static_cast<uint32_t>(M);
    int32_t v = static_cast<int32_t>(product - multiple);
    if (v <= 0) v += M;
    return v;
}
} // namespace

TEST(VhRandom, SequenceEqualsMinstdRand)
{
    const int32_t seeds[] = {1, 42, 123456789, M - 1, 48271, 1000000007 % M};
    for (int32_t seed : seeds)
    {
        SCOPED_TRACE(seed);
        VhRandom random;
        random.Seed(seed);
        std::minstd_rand oracle(static_cast<std::minstd_rand::result_type>(seed));
        for (int i = 0; i < 20000; ++i)
            ASSERT_EQ(static_cast<uint32_t>(random.Next()), oracle()) << "step " << i;
    }
}

TEST(VhRandom, UnseededGeneratorStartsFromOne)
{
    VhRandom random;
    std::minstd_rand oracle;
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(static_cast<uint32_t>(random.Next()), oracle());
}

TEST(VhRandom, SeedTakesTheAbsoluteValueModuloM)
{
    struct Row
    {
        const char* name;
        int32_t seed;
        int32_t first;
    };
    // INT32_MIN has the absolute value M + 1, which is 1 modulo M and so starts like seed 1;
    // negating it in 32 bits would overflow. M reduces to 0, and a zero state steps to M.
    const Row rows[] = {
        {"negative", -5, 5 * 48271}, {"one", 1, 48271}, {"most negative", INT32_MIN, 48271},
        {"M itself is zero", M, M},  {"zero", 0, M},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhRandom random;
        random.Seed(row.seed);
        EXPECT_EQ(random.Next(), row.first);
    }
}

TEST(VhRandom, SeedZeroStaysAtM)
{
    VhRandom random;
    random.Seed(0);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(random.Next(), M);
    EXPECT_EQ(VhMinStdNext(0), M);
    EXPECT_EQ(VhMinStdNext(M), M);
}

TEST(VhRandom, StepEqualsThe32BitFormulation)
{
    // Covers both sides of the quotient change at 44488, both ends of the valid states, and
    // negative values, which seeding does not produce but the step must still handle alike.
    std::vector<int32_t> inputs = {0,     1, 2,  44487,  44488,     44489,        M - 2,
                                   M - 1, M, -1, -44488, INT32_MIN, INT32_MIN + 1};
    // The fixed seed makes a failing input come back on the next run.
    std::mt19937 pick(7);
    for (int i = 0; i < 100000; ++i)
        inputs.push_back(static_cast<int32_t>(pick()));
    for (int32_t x : inputs)
        ASSERT_EQ(VhMinStdNext(x), WrappingSchrageStep(x)) << "x = " << x;
}

TEST(VhRandom, DoublesFollowTheState)
{
    VhRandom random, twin;
    random.Seed(2024);
    // The twin shows that each double uses up exactly one step: an extra draw would put the two
    // out of line from there on.
    twin.Seed(2024);
    for (int i = 0; i < 1000; ++i)
    {
        const double d = random.NextDouble();
        ASSERT_GT(d, 0.0);
        ASSERT_LT(d, 1.0);
        ASSERT_DOUBLE_EQ(d, twin.Next() / double(M));
    }
    for (int i = 0; i < 1000; ++i)
    {
        const double u = random.Uniform(-3.0, 5.0);
        ASSERT_GT(u, -3.0);
        ASSERT_LT(u, 5.0);
        ASSERT_DOUBLE_EQ(u, -3.0 + 8.0 * twin.Next() / double(M));
    }
}

TEST(VhRandom, SeedFromTimeGivesDistinctGenerators)
{
    VhRandom a, b;
    a.SeedFromTime();
    b.SeedFromTime();
    const int32_t x = a.Next();
    const int32_t y = b.Next();
    EXPECT_NE(x, y);
    EXPECT_GT(x, 0);
    EXPECT_LT(x, M);
}

TEST(VhRandom, SystemRandomBytesFillWholeBuffersUnpredictably)
{
    uint8_t first[64] = {};
    uint8_t second[64] = {};
    VhSystemRandomBytes(first, sizeof first);
    VhSystemRandomBytes(second, sizeof second);
    EXPECT_NE(std::memcmp(first, second, sizeof first), 0);
    // The last bytes are filled as well: 16 zero bytes by chance are out of reach.
    const uint8_t zero[16] = {};
    EXPECT_NE(std::memcmp(first + 48, zero, 16), 0);
    // A length of 0 is accepted together with a null buffer.
    VhSystemRandomBytes(nullptr, 0);
}
