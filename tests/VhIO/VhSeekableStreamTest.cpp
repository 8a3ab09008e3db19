/*
 * Shows that VhSeekableStream lets a reader go back by exactly one byte, and refuses other seeks.
 * The first test walks through six letters and mixes reads with steps back, checking the bytes and
 * the position after them. The second covers the refused seeks and a stream with nothing attached.
 */
#include "VhBuffer.h"
#include "VhError.h"
#include "VhSeekableStream.h"

#include "VhTestSupport.h"

#include <gtest/gtest.h>

TEST(VhSeekableStreamTest, StepsBackOneByte)
{
    auto* inner = new VhBuffer("abcdef", 6);
    VhSeekableStream stream;
    stream.Attach(inner, true);
    EXPECT_NE(stream.CastTo("VhSeekableStream"), nullptr);
    EXPECT_NE(stream.CastTo("VhFilter"), nullptr);

    char bytes[4] = {};
    uint32_t got = 0;
    stream.Read(bytes, 1, &got);
    EXPECT_EQ(got, 1u);
    EXPECT_EQ(stream.Tell(), 1);
    stream.Seek(-1, VhSeekRelative);
    EXPECT_EQ(stream.Tell(), 0);
    // A second step back before the next read is refused.
    EXPECT_EQ(VhErrorCodeOf([&] { stream.Seek(-1, VhSeekRelative); }), VhArgErr);
    // The pushed-back a comes first and b is fetched from the inner stream, so one read joins both
    // sources.
    stream.Read(bytes, 2, &got);
    EXPECT_EQ(got, 2u);
    EXPECT_EQ(std::string(bytes, 2), "ab");
    EXPECT_EQ(stream.Tell(), 2);
    stream.Seek(-1, VhSeekRelative);
    // A read of nothing keeps the pushed-back byte.
    stream.Read(bytes, 0, &got);
    EXPECT_EQ(got, 0u);
    stream.Read(bytes, 4, &got);
    EXPECT_EQ(got, 4u);
    EXPECT_EQ(std::string(bytes, 4), "bcde");
    stream.Read(bytes, 4, &got);
    EXPECT_EQ(got, 1u);
    EXPECT_EQ(bytes[0], 'f');
    stream.Read(bytes, 4, &got);
    EXPECT_EQ(got, 0u);
    // The empty read at the end did not forget the last byte, so f can still be stepped back to
    // and read again.
    stream.Seek(-1, VhSeekRelative);
    stream.Read(bytes, 4, &got);
    EXPECT_EQ(got, 1u);
    EXPECT_EQ(bytes[0], 'f');
    EXPECT_EQ(stream.Tell(), 6);
}

TEST(VhSeekableStreamTest, RefusedSeeks)
{
    struct Row
    {
        const char* name;
        int64_t offset;
        int32_t whence;
    };
    // One byte is read before each seek, so a step back would be possible; the offset or whence
    // alone causes the refusal.
    const Row rows[] = {
        {"absolute", 0, VhSeekStart},
        {"from the end", 0, VhSeekFromEnd},
        {"two back", -2, VhSeekRelative},
        {"forward", 1, VhSeekRelative},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        auto* inner = new VhBuffer("abc", 3);
        VhSeekableStream stream;
        stream.Attach(inner, true);
        char byte = 0;
        stream.Read(&byte, 1, nullptr);
        EXPECT_EQ(VhErrorCodeOf([&] { stream.Seek(row.offset, row.whence); }), VhArgErr);
    }
    VhSeekableStream fresh;
    EXPECT_EQ(VhErrorCodeOf([&] { fresh.Seek(-1, VhSeekRelative); }), VhArgErr);
    char byte = 0;
    // Starting from 9 proves that the read itself stores 0 when no stream is attached.
    uint32_t got = 9;
    fresh.Read(&byte, 1, &got);
    EXPECT_EQ(got, 0u);
    EXPECT_EQ(VhErrorCodeOf([&] { fresh.Write(&byte, 1, nullptr); }), VhUndefProc);
}
