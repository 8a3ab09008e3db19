/*
 * Tests VhSubStream, a read-only window with an offset and a length on another stream. Each window
 * keeps its own position, so several can share one inner stream, and a read never goes beyond the
 * window's end. The inner data repeats the digits 0 to 9, so a byte read tells its offset modulo
 * 10.
 */
#include "VhBuffer.h"
#include "VhObjectPtr.h"
#include "VhSubStream.h"

#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// The pointer adopts the reference from new, so the buffer is released with the last pointer to
// it.
VhObjectPtr<VhBuffer> Digits(uint32_t n)
{
    std::string bytes;
    for (uint32_t i = 0; i < n; ++i)
        bytes += char('0' + i % 10);
    return VhObjectPtr<VhBuffer>(new VhBuffer(bytes.data(), n), true);
}

// Cuts the string to what was delivered, so an empty result means the read gave nothing.
std::string ReadAll(VhStream& stream, uint32_t count)
{
    std::string bytes(count, '\0');
    uint32_t got = 0;
    stream.Read(bytes.data(), count, &got);
    bytes.resize(got);
    return bytes;
}

} // namespace

TEST(VhSubStreamTest, ReadsOnlyInsideTheWindow)
{
    auto inner = Digits(100);
    VhSubStream window(inner.Get(), 20, 10);
    EXPECT_NE(window.CastTo("VhSubStream"), nullptr);
    EXPECT_NE(window.CastTo("VhStream"), nullptr);
    EXPECT_EQ(ReadAll(window, 100), "0123456789");
    EXPECT_EQ(window.Tell(), 10);
    EXPECT_EQ(ReadAll(window, 100), "");
    // Writing is not a window's business.
    EXPECT_EQ(VhErrorCodeOf([&] { window.Write("x", 1, nullptr); }), VhUndefProc);
}

TEST(VhSubStreamTest, SeeksCountFromTheEndWhateverTheSign)
{
    struct Row
    {
        const char* name;
        int64_t offset;
        int32_t whence;
        int64_t position;
    };
    // The position is 1 before each seek in a window of 10, so relative 2 gives 3. From the end
    // the sign is ignored: 5 gives 10 - 5 = 5 and -3 gives 10 - 3 = 7.
    const Row rows[] = {
        {"from the start", 4, VhSeekStart, 4},
        {"from the end, positive", 5, VhSeekFromEnd, 5},
        {"from the end, negative", -3, VhSeekFromEnd, 7},
        {"relative", 2, VhSeekRelative, 3},
        {"unknown whence keeps the place", 9, 7, 1},
        {"past the end, unclamped", 25, VhSeekStart, 25},
    };
    auto inner = Digits(100);
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhSubStream window(inner.Get(), 0, 10);
        window.Seek(1, VhSeekStart);
        window.Seek(row.offset, row.whence);
        EXPECT_EQ(window.Tell(), row.position);
    }
}

TEST(VhSubStreamTest, WindowsOnOneStreamKeepTheirOwnPlace)
{
    auto inner = Digits(100);
    VhSubStream first(inner.Get(), 10, 5);
    VhSubStream second(inner.Get(), 50, 5);
    EXPECT_EQ(ReadAll(first, 2), "01");
    EXPECT_EQ(ReadAll(second, 2), "01");
    // Moving the inner stream must not disturb the windows, which have to seek to their own place
    // before reading.
    inner->Seek(90, VhSeekStart);
    EXPECT_EQ(ReadAll(first, 10), "234");
    EXPECT_EQ(ReadAll(second, 10), "234");
    // A window before its own start reads nothing, and one without an inner stream too.
    first.Seek(-2, VhSeekRelative);
    // From 5 the two steps lead to 3 and then to -5, which is accepted as a position but has no
    // bytes.
    first.Seek(-8, VhSeekRelative);
    EXPECT_EQ(ReadAll(first, 3), "");
    VhSubStream empty(nullptr, 0, 10);
    EXPECT_EQ(ReadAll(empty, 3), "");
}
