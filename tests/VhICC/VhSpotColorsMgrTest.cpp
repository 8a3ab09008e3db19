#include "VhSpotColorsMgr.h"

#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhICCProfile.h"
#include "VhObjectPtr.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace
{
// A profile whose device-to-PCS transform is RGB to XYZ, counting how often it is built.
class CountingProfile : public VhICCProfile
{
public:
    VhTrafo* CreateDeviceToPCSTrafo(int32_t, int32_t, int32_t*) override
    {
        ++built;
        return new VhDefaultColorTrafo(VhColorTypeRGB, VhColorTypeXYZ);
    }
    static inline std::atomic<int32_t> built{0};
};

VhObjectPtr<VhTrafo> NewTrafo()
{
    return VhObjectPtr<VhTrafo>(new VhDefaultColorTrafo(VhColorTypeRGB, VhColorTypeLab), true);
}
} // namespace

TEST(VhSpotColorsMgrTest, KeysKeepTheirPositions)
{
    VhSpotColorsMgr cache;
    VhObjectPtr<VhTrafo> first = NewTrafo();
    cache.PutTrafo("A", "", "B", first.Get(), false);
    EXPECT_EQ(cache.GetTrafo("A", "", "B"), first.Get());
    EXPECT_FALSE(cache.HasTrafo("A", "B", ""));
    EXPECT_EQ(VhErrorCodeOf([&] { cache.GetTrafo("A", "B", ""); }), VhNotFound);

    VhObjectPtr<VhTrafo> second = NewTrafo();
    cache.PutTrafo("A", "B", "", second.Get(), false);
    EXPECT_EQ(cache.GetCount(), 2);
    EXPECT_EQ(cache.GetTrafo("A", "B", ""), second.Get());
    EXPECT_EQ(cache.GetTrafo("A", "", "B"), first.Get());
}

TEST(VhSpotColorsMgrTest, EqualPutsKeepOneEntryAndOneReference)
{
    VhSpotColorsMgr cache;
    VhObjectPtr<VhTrafo> trafo = NewTrafo();
    cache.PutTrafo("k", "", "", trafo.Get(), false);
    cache.PutTrafo("k", "", "", trafo.Get(), false);
    EXPECT_EQ(cache.GetCount(), 1);
    EXPECT_EQ(trafo->GetRefCount(), 2);

    // Adopting takes over the caller's reference.
    VhTrafo* adopted = new VhDefaultColorTrafo(VhColorTypeRGB, VhColorTypeXYZ);
    cache.PutTrafo("adopted", "", "", adopted, true);
    EXPECT_EQ(adopted->GetRefCount(), 1);

    cache.Empty();
    EXPECT_EQ(trafo->GetRefCount(), 1);
    EXPECT_EQ(cache.GetCount(), 0);
}

TEST(VhSpotColorsMgrTest, ReplacedTransformsStayValidForBorrowers)
{
    VhSpotColorsMgr cache;
    VhTrafo* borrowed = nullptr;
    {
        VhObjectPtr<VhTrafo> old = NewTrafo();
        cache.PutTrafo("k", "", "", old.Get(), false);
        borrowed = cache.GetTrafo("k", "", "");
        VhObjectPtr<VhTrafo> newer = NewTrafo();
        cache.PutTrafo("k", "", "", newer.Get(), false);
        EXPECT_EQ(cache.GetTrafo("k", "", ""), newer.Get());
        EXPECT_EQ(cache.GetCount(), 1);
    }
    // Still alive: the cache kept it after replacing it.
    EXPECT_EQ(borrowed->GetRefCount(), 1);
    EXPECT_EQ(borrowed->GetDstType(VhColorTypeRGB), VhColorTypeLab);
    EXPECT_EQ(VhErrorCodeOf([&] { cache.PutTrafo("k", "", "", nullptr, false); }), VhPtrInvalid);
}

TEST(VhSpotColorsMgrTest, EightThreadsShareTheCache)
{
    VhSpotColorsMgr cache;
    VhObjectPtr<VhTrafo> shared = NewTrafo();
    std::vector<VhObjectPtr<VhTrafo>> own;
    for (int32_t t = 0; t < 8; ++t)
        own.push_back(NewTrafo());
    std::atomic<int32_t> wrong{0};
    std::vector<std::thread> threads;
    for (int32_t t = 0; t < 8; ++t)
        threads.emplace_back(
            [&, t]
            {
                const VhString mine = VhString::Format("thread %d", t);
                for (int32_t i = 0; i < 200; ++i)
                {
                    cache.PutTrafo("shared", "", "", shared.Get(), false);
                    cache.PutTrafo(mine, VhString::Format("%d", i % 10), "", own[size_t(t)].Get(),
                                   false);
                    if (cache.GetTrafo("shared", "", "") != shared.Get()) ++wrong;
                    if (cache.GetTrafo(mine, VhString::Format("%d", i % 10), "") !=
                        own[size_t(t)].Get())
                        ++wrong;
                }
            });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(cache.GetCount(), 1 + 8 * 10);
    EXPECT_EQ(shared->GetRefCount(), 2);
    EXPECT_EQ(own[3]->GetRefCount(), 11);
}

TEST(VhSpotColorsMgrTest, DeviceToPCSTransformsAreCachedByProfileContent)
{
    VhSpotColorsMgr cache;
    VhObjectPtr<CountingProfile> a(new CountingProfile, true);
    VhObjectPtr<CountingProfile> b(new CountingProfile, true);
    a->SetDescriptionTag("same content");
    b->SetDescriptionTag("same content");
    CountingProfile::built = 0;

    VhTrafo* kept = cache.GetDeviceToPCSTrafo(a.Get(), 0, -3, 0);
    EXPECT_STREQ(kept->ClassName(), VhDefaultColorTrafo(0, 0).ClassName());
    EXPECT_EQ(cache.GetDeviceToPCSTrafo(b.Get(), 0, -3, 0), kept);
    EXPECT_EQ(CountingProfile::built, 1);

    // Another description is other content; another type puts a conversion behind it.
    b->SetDescriptionTag("other content");
    VhTrafo* lab = cache.GetDeviceToPCSTrafo(b.Get(), 0, -3, VhColorTypeLab);
    EXPECT_EQ(CountingProfile::built, 2);
    EXPECT_EQ(lab->GetDstType(VhColorTypeRGB), VhColorTypeLab);
    const VhVector white = lab->Apply(VhVector(3, VhColorTypeRGB, 255.0, 255.0, 255.0));
    EXPECT_NEAR(white.GetValue(0), 100.0, 1e-6);

    VhTrafo* sampled = cache.GetDeviceToPCSTrafo(a.Get(), 0, 9, 0);
    EXPECT_STREQ(sampled->ClassName(), "VhLinkGenericTrafo");
    const VhVector grey = sampled->Apply(VhVector(3, VhColorTypeRGB, 128.0, 128.0, 128.0));
    const VhVector exact = kept->Apply(VhVector(3, VhColorTypeRGB, 128.0, 128.0, 128.0));
    EXPECT_NEAR(grey.GetValue(1), exact.GetValue(1), 0.5);
    // Grid 0, as the spot-colour optimiser asks, samples at the link's default size.
    VhTrafo* defaultGrid = cache.GetDeviceToPCSTrafo(a.Get(), 0, 0, 0);
    EXPECT_STREQ(defaultGrid->ClassName(), "VhLinkGenericTrafo");
    EXPECT_NE(defaultGrid, sampled);
    const VhVector coarse = defaultGrid->Apply(VhVector(3, VhColorTypeRGB, 128.0, 128.0, 128.0));
    EXPECT_NEAR(coarse.GetValue(1), exact.GetValue(1), 0.5);
    EXPECT_EQ(cache.GetCount(), 4);
}

TEST(VhSpotColorsMgrTest, FailedCreationStoresNothing)
{
    VhSpotColorsMgr cache;
    // A profile without tables or a model for its colour space.
    VhObjectPtr<VhICCProfile> profile(new VhICCProfile, true);
    EXPECT_EQ(VhErrorCodeOf([&] { cache.GetDeviceToPCSTrafo(profile.Get(), 0, 0, 0); }),
              VhMissingICCTag);
    EXPECT_EQ(cache.GetCount(), 0);
    EXPECT_EQ(VhErrorCodeOf([&] { cache.GetDeviceToPCSTrafo(nullptr, 0, 0, 0); }), VhPtrInvalid);
}

TEST(VhSpotColorsMgrTest, ThreadsAskingForOneProfileShareOneTransform)
{
    VhSpotColorsMgr cache;
    std::vector<VhObjectPtr<CountingProfile>> profiles;
    for (int32_t t = 0; t < 8; ++t)
    {
        profiles.emplace_back(new CountingProfile, true);
        profiles.back()->SetDescriptionTag("shared press");
    }
    std::vector<VhTrafo*> results(8);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < results.size(); ++t)
        threads.emplace_back(
            [&, t]
            { results[t] = cache.GetDeviceToPCSTrafo(profiles[t].Get(), 1, -3, VhColorTypeLab); });
    for (std::thread& thread : threads)
        thread.join();
    for (VhTrafo* result : results)
        EXPECT_EQ(result, results[0]);
    EXPECT_EQ(cache.GetCount(), 1);
    EXPECT_EQ(results[0]->GetRefCount(), 1);
}
