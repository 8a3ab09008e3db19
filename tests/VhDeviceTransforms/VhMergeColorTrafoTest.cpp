/*
 * Checks a transform that runs two member transforms on the same input and blends their results
 * with one weight. Stub members with fixed answers make each expected value a simple sum. The
 * tests cover blending in the members' own type or in a requested common type, a single member,
 * reference counting, and results of unequal size.
 */
#include "VhMergeColorTrafo.h"

#include "VhColors.h"
#include "VhError.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>
#include <lcms2.h>

namespace
{
// Answers one colour whatever comes in.
class FixedColor : public VhTrafo
{
public:
    explicit FixedColor(const VhVector& color) : m_Color(color) {}
    int32_t GetSrcDim() const override { return 3; }
    int32_t GetDstDim(int32_t) const override { return m_Color.GetSize(); }
    VhColorType GetSrcType() const override { return VhColorTypeRGB; }
    // Reports the type of the stored colour whatever it is asked, so the merge's own answers can
    // be traced to its members.
    VhColorType GetDstType(VhColorType) const override { return m_Color.GetType(); }
    VhVector Apply(const VhVector&) override { return m_Color; }

private:
    VhVector m_Color;
};

const VhVector kInput(3, VhColorTypeRGB, 10.0, 20.0, 30.0);

TEST(VhMergeColorTrafoTest, BlendsTheTwoResults)
{
    FixedColor first(VhVector(3, VhColorTypeLab, 50.0, 20.0, 0.0));
    FixedColor second(VhVector(3, VhColorTypeLab, 70.0, 0.0, 40.0));
    // The weight belongs to the second member: 0.75 * 50 + 0.25 * 70 = 55. The final 0 requests no
    // common type, so the Lab results are blended as they are.
    VhMergeColorTrafo merge(&first, &second, false, 0.25, 0);
    const VhVector out = merge.Apply(kInput);
    EXPECT_EQ(out.GetType(), VhColorTypeLab);
    EXPECT_NEAR(out.GetValue(0), 55.0, 1e-12);
    EXPECT_NEAR(out.GetValue(1), 15.0, 1e-12);
    EXPECT_NEAR(out.GetValue(2), 10.0, 1e-12);
    EXPECT_EQ(merge.GetDstType(VhColorTypeRGB), VhColorTypeLab);
    EXPECT_EQ(merge.GetSrcType(), VhColorTypeRGB);
    EXPECT_EQ(merge.GetSrcDim(), 3);
    EXPECT_EQ(merge.GetDstDim(3), 3);

    merge.SetWeight(1.0);
    EXPECT_NEAR(merge.Apply(kInput).GetValue(0), 70.0, 1e-12);
}

TEST(VhMergeColorTrafoTest, BlendsInTheCommonType)
{
    FixedColor first(VhVector(3, VhColorTypeLab, 50.0, 20.0, 0.0));
    FixedColor second(VhVector(3, VhColorTypeLab, 70.0, 0.0, 40.0));
    VhMergeColorTrafo merge(&first, &second, false, 0.25, VhColorTypeLCh);
    EXPECT_EQ(merge.GetDstType(VhColorTypeRGB), VhColorTypeLCh);
    EXPECT_EQ(merge.GetDstDim(3), 3);
    cmsCIELab lab1 = {50.0, 20.0, 0.0};
    cmsCIELab lab2 = {70.0, 0.0, 40.0};
    cmsCIELCh p, q;
    cmsLab2LCh(&p, &lab1);
    cmsLab2LCh(&q, &lab2);
    const VhVector out = merge.Apply(kInput);
    EXPECT_EQ(out.GetType(), VhColorTypeLCh);
    // Both results are converted before blending: chroma is 0.75 * 20 + 0.25 * 40 = 25 and hue
    // 0.75 * 0 + 0.25 * 90 = 22.5. Blending in Lab and converting afterwards would give a chroma
    // of about 18.
    EXPECT_NEAR(out.GetValue(0), 0.75 * p.L + 0.25 * q.L, 1e-9);
    EXPECT_NEAR(out.GetValue(1), 0.75 * p.C + 0.25 * q.C, 1e-9);
    EXPECT_NEAR(out.GetValue(2), 0.75 * p.h + 0.25 * q.h, 1e-9);
}

TEST(VhMergeColorTrafoTest, OneMemberAnswersAlone)
{
    auto* second = new FixedColor(VhVector(3, VhColorTypeLab, 70.0, 0.0, 40.0));
    {
        VhMergeColorTrafo merge(nullptr, second, false, 0.25, VhColorTypeLCh);
        // Without adoption the merge adds its own reference and drops it at the end of the scope.
        EXPECT_EQ(second->GetRefCount(), 2);
        const VhVector out = merge.Apply(kInput);
        EXPECT_EQ(out.GetType(), VhColorTypeLCh);
        EXPECT_NEAR(out.GetValue(1), 40.0, 1e-12);
        EXPECT_NEAR(out.GetValue(2), 90.0, 1e-12);
    }
    EXPECT_EQ(second->GetRefCount(), 1);
    VhMergeColorTrafo adopted(second, nullptr, true, 0.9, 0);
    // Adoption takes over the existing reference, so the count stays at 1 and the test must not
    // release the object itself.
    EXPECT_EQ(second->GetRefCount(), 1);
    // The single member's result is used unweighted: 70, not a share of it.
    EXPECT_NEAR(adopted.Apply(kInput).GetValue(0), 70.0, 1e-12);
    EXPECT_NE(adopted.CastTo("VhMergeColorTrafo"), nullptr);
}

TEST(VhMergeColorTrafoTest, ResultsOfDifferentWidthsAreRefused)
{
    FixedColor lab(VhVector(3, VhColorTypeLab, 50.0, 20.0, 0.0));
    FixedColor cmyk(VhVector(4, VhColorTypeCMYK, 10.0, 20.0, 30.0, 40.0));
    // Construction accepts the mismatch of three and four channels; it shows when Apply has both
    // results.
    VhMergeColorTrafo merge(&lab, &cmyk, false, 0.5, 0);
    EXPECT_EQ(VhErrorCodeOf([&] { merge.Apply(kInput); }), VhDimMismatch);
}
} // namespace
