/*
 * Builds the simple ink model in two ways, from FOGRA29L measurements and from paper and ink
 * colours set by hand, and compares what Apply returns with values known beforehand. In the
 * hand-set case the paper's colour type becomes the output type. The last case feeds the builder
 * matrices without columns and expects an error.
 */
#include "VhSimpleInkTrafo.h"

#include "VhColors.h"
#include "VhError.h"
#include "VhStatistics.h"
#include "VhTestSupport.h"
#include "../VhColor/VhColorTestTools.h"
#include "../VhColor/VhTi3TestTools.h"

#include <gtest/gtest.h>

TEST(VhSimpleInkTrafoTest, MeasuredPaperAndSolidsComeBack)
{
    VhMatrix cmyk, lab;
    ReadTi3("/usr/share/color/icc/FOGRA29L.ti3", cmyk, lab);
    VhSimpleInkTrafo model;
    model.BuildFromMeasurements(cmyk, lab);
    EXPECT_EQ(model.GetSrcType(), VhColorTypeCMYK);
    EXPECT_EQ(model.GetDstType(0), VhColorTypeRGB);
    ASSERT_EQ(model.GetInks().GetCols(), 4);

    // In the RGB representation paper is what comes back without ink, a solid its own colour.
    struct Row
    {
        const char* name;
        VhVector in;
        VhVector expected;
    };
    VhVector paper = model.GetPaper();
    VhVector cyan = model.GetInks().GetColumn(0);
    // The model keeps paper and inks in 0 to 1 while Apply returns RGB in 0 to 255, so both are
    // scaled and retyped before the comparison. Unshare comes before the writes to keep them in
    // these two vectors.
    for (VhVector* v : {&paper, &cyan})
    {
        v->Unshare();
        for (int32_t i = 0; i < 3; ++i)
            (*v)[i] *= 255.0;
        v->SetType(VhColorTypeRGB);
    }
    const Row rows[] = {
        {"paper", Vec(VhColorTypeCMYK, {0, 0, 0, 0}), paper},
        {"solid cyan", Vec(VhColorTypeCMYK, {100, 0, 0, 0}), cyan},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        ExpectNear(model.Apply(row.in), row.expected, 1e-9);
    }
    // Cyan takes red light away and leaves blue.
    EXPECT_LT(cyan[0], 0.5 * paper[0]);
    EXPECT_GT(cyan[2], 0.5 * paper[2]);
}

TEST(VhSimpleInkTrafoTest, PaperLimitsAndTheNormalisedRepresentation)
{
    VhSimpleInkTrafo rgb;
    // Lab black would put the paper at zero; each channel is held at 0.1 instead.
    rgb.SetPaper(Vec(VhColorTypeLab, {0, 0, 0}));
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(rgb.GetPaper()[i], 0.1) << "channel " << i;

    // Ink colours stay normalised; a row whose paper is already at full tone stays there.
    VhSimpleInkTrafo ink;
    // In row 0 the paper leaves the whole range free: 1 - 1 * (1 - 0.4 * 1 / 1) = 0.4. Row 2
    // leaves nothing, and the same formula would divide by 0 there.
    ink.SetPaper(Vec(VhColorTypeCMY, {0, 20, 100}));
    ink.AddInk(Vec(VhColorTypeCMY, {100, 50, 0}));
    EXPECT_EQ(ink.GetSrcType(), VhColorTypeGray);
    EXPECT_EQ(ink.GetDstType(0), VhColorTypeCMY);
    // Row 1: 1 - 0.8 * (1 - 0.4 * 0.5 / 0.8) = 0.4.
    ExpectNear(ink.Apply(Vec(VhColorTypeGray, {40})), Vec(VhColorTypeCMY, {40, 40, 100}), 1e-9);
    ink.RemoveInk(0);
    EXPECT_EQ(ink.GetInks().GetCols(), 0);

    VhSimpleInkTrafo empty;
    EXPECT_EQ(VhErrorCodeOf(
                  [&] {
                      empty.BuildFromMeasurements(VhMatrix(4, 0, VhColorTypeCMYK),
                                                  VhMatrix(3, 0, VhColorTypeLab));
                  }),
              VhIndexError);
}
