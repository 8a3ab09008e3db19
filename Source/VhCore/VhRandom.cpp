/*
 * Steps a small seeded generator and fetches kernel random bytes, two sources that share no state.
 * Each VhRandom carries its own state, and every number it gives is one VhMinStdNext step scaled
 * as needed. Only the seed counter is shared between objects, so objects seeded within the same
 * second still start from different counts.
 */
#include "VhRandom.h"

#include "VhError.h"

#include <atomic>
#include <cerrno>
#include <ctime>

#include <sys/random.h>

namespace
{
std::atomic<uint32_t> seedCounter{0};

int32_t AbsMod(int64_t v)
{
    // Widened to 64 bits because INT32_MIN has no 32-bit negation: -2147483648 becomes 2147483648
    // and then 1.
    return static_cast<int32_t>((v < 0 ? -v : v) % VhRandom::Modulus);
}
} // namespace

void VhSystemRandomBytes(void* buffer, uint32_t count)
{
    auto* bytes = static_cast<uint8_t*>(buffer);
    while (count > 0)
    {
        // A call may deliver fewer bytes than asked, so the loop continues behind those received.
        const ssize_t got = getrandom(bytes, count, 0);
        if (got < 0)
        {
            if (errno == EINTR) continue;
            VH_THROW_MSG(VhSystemError, "The system gives no random bytes");
        }
        bytes += got;
        count -= static_cast<uint32_t>(got);
    }
}

int32_t VhMinStdNext(int32_t x)
{
    // Schrage's decomposition, done in 64 bits so that no product can overflow; for every 32-bit x
    // the result equals the classic 32-bit formulation.
    int64_t v = 48271 * int64_t(x) - int64_t(x / 44488) * VhRandom::Modulus;
    if (v <= 0) v += VhRandom::Modulus;
    return static_cast<int32_t>(v);
}

void VhRandom::Seed(int32_t seed)
{
    m_State = AbsMod(seed);
}

void VhRandom::SeedFromTime()
{
    const auto counter =
        static_cast<int32_t>(seedCounter.fetch_add(1, std::memory_order_relaxed) + 1u);
    m_State = AbsMod(counter);
    m_State = VhMinStdNext(m_State);
    m_State = AbsMod(int64_t(std::time(nullptr)) + m_State);
}

int32_t VhRandom::Next()
{
    m_State = VhMinStdNext(m_State);
    return m_State;
}

double VhRandom::NextDouble()
{
    return Next() / double(Modulus);
}

double VhRandom::Uniform(double low, double high)
{
    return low + (high - low) * Next() / double(Modulus);
}
