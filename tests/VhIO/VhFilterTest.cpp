/*
 * Checks VhFilter alone and wrapped around another stream. Without an inner stream it refuses to
 * read, write, seek or tell, yet accepts Flush quietly. Attach and Detach are then followed
 * through the inner buffer's reference count, which stays readable because the test keeps a
 * reference of its own. The last test flushes through two levels of filters.
 */
#include "VhASCII85Filter.h"
#include "VhBuffer.h"
#include "VhError.h"
#include "VhFilter.h"

#include "VhTestSupport.h"

#include <gtest/gtest.h>

TEST(VhFilterTest, DefaultsThrowUndefProc)
{
    VhFilter filter;
    char byte = 0;
    EXPECT_EQ(VhErrorCodeOf([&] { filter.Read(&byte, 1, nullptr); }), VhUndefProc);
    EXPECT_EQ(VhErrorCodeOf([&] { filter.Write(&byte, 1, nullptr); }), VhUndefProc);
    EXPECT_EQ(VhErrorCodeOf([&] { filter.Seek(0, 0); }), VhUndefProc);
    EXPECT_EQ(VhErrorCodeOf([&] { filter.Tell(); }), VhUndefProc);
    EXPECT_FALSE(filter.CanSeek());
    EXPECT_STREQ(filter.GetDescription().CStr(), "VhStream");
    EXPECT_STREQ(filter.ClassName(), "VhFilter");
    EXPECT_NE(filter.CastTo("VhStream"), nullptr);
    EXPECT_EQ(filter.GetStream(), nullptr);
    EXPECT_NO_THROW(filter.Flush());
}

TEST(VhFilterTest, AttachRetainsOrAdopts)
{
    auto* inner = new VhBuffer;
    {
        VhFilter filter;
        filter.Attach(inner, false);
        EXPECT_EQ(inner->GetRefCount(), 2);
        EXPECT_EQ(filter.GetStream(), inner);
        // Attaching the same stream again keeps one reference for the filter.
        filter.Attach(inner, false);
        EXPECT_EQ(inner->GetRefCount(), 2);
        filter.Detach();
        EXPECT_EQ(inner->GetRefCount(), 1);
        EXPECT_EQ(filter.GetStream(), nullptr);
        // Adopting takes over a reference instead of adding one, so this Retain provides it: the
        // count goes from 1 to 2 and stays 2.
        inner->Retain();
        filter.Attach(inner, true);
        EXPECT_EQ(inner->GetRefCount(), 2);
    }
    // The destroyed filter gave its reference back.
    EXPECT_EQ(inner->GetRefCount(), 1);

    auto* replaced = new VhBuffer;
    VhFilter filter;
    filter.Attach(replaced, true);
    filter.Attach(inner, false);
    EXPECT_EQ(inner->GetRefCount(), 2);
    // A null stream makes the filter let go of the current one, which leaves only the test's own
    // reference for the final Release.
    filter.Attach(nullptr, false);
    EXPECT_EQ(inner->GetRefCount(), 1);
    inner->Release();
}

TEST(VhFilterTest, FlushReachesAnInnerFilter)
{
    auto* sink = new VhBuffer;
    auto* encoder = new ASCII85Encode;
    encoder->Attach(sink, true);
    // Four zero bytes make one full ASCII85 group, shortened to z; the ~> after it is the
    // end-of-data mark.
    encoder->Write("\0\0\0\0", 4, nullptr);
    VhFilter outer;
    outer.Attach(encoder, true);
    outer.Flush();
    const VhString text = sink->ToString();
    EXPECT_STREQ(text.CStr(), "z~>");
}
