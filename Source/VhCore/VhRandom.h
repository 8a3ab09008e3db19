#pragma once

#include <cstdint>

// One MINSTD step: 48271 x mod (2^31 - 1); 0 and 2^31 - 1 both step to 2^31 - 1.
int32_t VhMinStdNext(int32_t x);

// Unpredictable bytes from the kernel (getrandom(2)), for keys and IVs that must not be guessed
// from the clock. Throws VhSystemError when the kernel gives none.
void VhSystemRandomBytes(void* buffer, uint32_t count);

// The MINSTD Lehmer generator (modulus 2^31 - 1, multiplier 48271); a plain value that each user
// seeds for itself.
class VhRandom
{
public:
    static constexpr int32_t Modulus = 2147483647;

    VhRandom() = default;
    explicit VhRandom(int32_t seed) { Seed(seed); }

    void Seed(int32_t seed);
    // Seeds from a process-wide call counter and the current time.
    void SeedFromTime();
    // The next state, 1 .. 2^31 - 2 (2^31 - 1 forever after a seed of 0).
    int32_t Next();
    double NextDouble();
    double Uniform(double low, double high);

private:
    int32_t m_State = 1;
};
