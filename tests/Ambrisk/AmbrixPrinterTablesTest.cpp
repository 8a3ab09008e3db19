/*
 * Builds printer profiles through AmbrixProfiler::BuildPrinterTables and checks what reaches the
 * VhICCProfilePrtr builder: chroma factors, gamut methods, tags, header and stored measurements.
 * Each build takes the same path: a fresh profiler receives device and measured values, in some
 * tests a ready device model, then grid sizes and the options under test, and fills a fresh
 * builder. The FOGRA29 data and model are shared by the tests and only read. Where the builder's
 * own answers are not enough, the profile is written to the test folder and LittleCMS or a
 * measuring helper judges it from outside.
 */
#include "AmbrixProfiler.h"

#include "../VhColor/VhTi3TestTools.h"
#include "VhBuildColorModel.h"
#include "VhColorDifference.h"
#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhFileSpec.h"
#include "VhICCProfilePrtr.h"
#include "VhICCTag.h"
#include "VhICCTagLut.h"
#include "VhObjectPtr.h"
#include "VhProfileTargetData.h"
#include "VhProgress.h"
#include "VhTestSupport.h"
#include "VhThread.h"
#include "VhTrafo.h"
#include "VhVectorDataSet.h"
#include "AmbrixPrinterTestTools.h"
#include "../VhDeviceLinks/VhGrayFilterTestTools.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace
{
// Column j of cmyk and column j of lab belong to the same printed patch; the rows are the
// channels.
struct Fogra
{
    VhMatrix cmyk, lab;
    VhObjectPtr<VhTrafo> model;
};

// FOGRA29 and a forward model of it, made once for the suite.
const Fogra& FograData()
{
    // The lambda runs on the first call only, so a filtered run that needs no FOGRA29 data neither
    // reads the file nor builds the model. The returned reference stays valid to the end of the
    // program, which lets tests lend out model.Get() freely.
    static const Fogra data = [] {
        Fogra made;
        ReadTi3("/usr/share/color/icc/FOGRA29L.ti3", made.cmyk, made.lab);
        made.model = VhObjectPtr<VhTrafo>(VhBuildColorModel(made.cmyk, made.lab, 0, nullptr), true);
        return made;
    }();
    return data;
}

// Loads one measured chart into a profiler. The column count of each matrix is passed as its
// number of colours, so device and measured need the same number of columns in the same patch
// order.
void PrinterTablesSetData(AmbrixProfiler& profiler, const VhMatrix& device,
                          const VhMatrix& measured)
{
    VhVectorDataSet deviceSet{}, measuredSet{};
    VhInitVectorDataSetFromMatrix(&deviceSet, &device);
    VhInitVectorDataSetFromMatrix(&measuredSet, &measured);
    profiler.SetDCSData(device.GetCols(), &deviceSet);
    profiler.SetPCSData(measured.GetCols(), &measuredSet);
}

// Three points per table dimension keep a build short; what is checked is the wiring.
void SmallTables(AmbrixProfiler& profiler)
{
    profiler.SetOption("ProfileSize", "-4");
    // Three points a side make 27 nodes in a Lab grid. The node numbers 4 and 13 in
    // PureBlackExceptionsFilterTheGreys are counted on that size, so another value here would
    // silently point them at other colours.
    for (const char* key : {"GridB2A0", "GridB2A1", "GridB2A2", "GridGamut"})
        profiler.SetOption(key, "3");
}

// Each build gets its own builder, so tags, factors and methods left by one table row cannot
// satisfy the checks of the next.
VhObjectPtr<VhICCProfilePrtr> NewBuilder()
{
    VhObjectPtr<VhICCProfilePrtr> builder(new VhICCProfilePrtr, true);
    builder->SetProfilerOptions(0);
    return builder;
}

// The same press with its channels in the order black, light cyan, cyan, magenta, yellow.
class ReorderedPress : public VhTrafo
{
public:
    // Wraps a press that expects cyan, magenta, yellow, black, light cyan. Only the inputs are
    // permuted; the Lab result passes through untouched, so both descriptions give the same colour
    // for the same inks.
    explicit ReorderedPress(VhTrafo* press) : m_Press(press) {}
    int32_t GetSrcDim() const override { return 5; }
    int32_t GetDstDim(int32_t) const override { return 3; }
    VhColorType GetSrcType() const override { return VhColorTypeNCLR(5); }
    VhColorType GetDstType(VhColorType) const override { return VhColorTypeLab; }
    VhVector Apply(const VhVector& in) override { return m_Press->Apply(Canonical(in)); }
    // Press order from the black-first order.
    static VhVector Canonical(const VhVector& in)
    {
        VhVector out(5, VhColorTypeNCLR(5));
        // Entry i names the black-first channel that supplies press channel i. Black 10, light
        // cyan 30, cyan 50, magenta 20, yellow 70 comes in as (10, 30, 50, 20, 70) and leaves as
        // (50, 20, 70, 10, 30). The ChannelOrder option of the five-ink test spells out the same
        // list, so the two must change together.
        const int32_t from[5] = {2, 3, 4, 0, 1};
        for (int32_t i = 0; i < 5; ++i)
            out[i] = in.GetValue(from[i]);
        return out;
    }

private:
    VhObjectPtr<VhTrafo> m_Press;
};

cmsHTRANSFORM FiveInkToLab(cmsHPROFILE profile, cmsHPROFILE lab)
{
    // LittleCMS has no ready-made constant for five inks in doubles. A byte size of 0 together
    // with the float flag is its encoding of a double, and ink channels in that format run from 0
    // to 100. The caller owns the returned transform, which is null when the profile cannot serve
    // it.
    const cmsUInt32Number fiveInks = FLOAT_SH(1) | COLORSPACE_SH(PT_MCH5) | CHANNELS_SH(5) |
                                     BYTES_SH(0);
    return cmsCreateTransform(profile, fiveInks, lab, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC,
                              0);
}
} // namespace

TEST(AmbrixPrinterTablesTest, ChromaFactorOfACompressionPercentage)
{
    struct Row
    {
        const char* name;
        int32_t percent;
        double factor;
    };
    // Compression and expansion follow different rules. Compression p gives 1 / (1 + p / 100), so
    // 25 gives 1 / 1.25 = 0.8 and 100 gives 0.5. Expansion gives 1 - p / 100, so -20 gives 1.2,
    // where the reciprocal rule would give 1.25.
    const Row rows[] = {
        {"none", 0, 1.0},           {"quarter", 25, 0.8},      {"expansion", -20, 1.2},
        {"full", 100, 0.5},         {"full expansion", -100, 2.0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_NEAR(AmbrixChromaFactor(row.percent), row.factor, 1e-12);
    }
}

// Sets the rendering options on a profiler and reads them back from the builder after a complete
// build, which catches a setting that is parsed but never handed on.
TEST(AmbrixPrinterTablesTest, RenderingSettingsReachTheBuilder)
{
    struct Row
    {
        const char* name;
        const char* perceptualChroma;
        const char* saturationChroma;
        const char* oog0;
        const char* oog1;
        const char* perceptual;
        const char* perceptual2;
        const char* refGamut;
        double perceptualFactor;
        double saturationFactor;
        int32_t method0;
        int32_t method1;
        bool withRefGamut;
    };
    // The rows keep fogra.c_str(), so this string has to stay alive and unchanged as long as they
    // do.
    const std::string fogra = (fs::path(VH_LUT_PROFILES_DIR) / "fogra29_v2.icc").string();
    const int32_t dE00 = VhColorDifference::TypeFromName("dE00");
    // A reference gamut needs two things at once: a RefGamutProfile and method 13 in either
    // PerceptualCompression or PerceptualCompression2. One row drops the profile and another drops
    // the 13, and both expect no transform. An unknown metric name for OOGMethod1 ends at 22, the
    // value the defaults row expects.
    const Row rows[] = {
        {"defaults", "", "", "", "", "", "", "", 1.0, 1.0, 21, 22, false},
        {"factors and metrics", "25", "-20", "dE00", "no such metric", "", "", "", 0.8, 1.2, dE00,
         22, false},
        {"reference gamut without a profile", "0", "0", "", "", "13", "", "", 1.0, 1.0, 21, 22,
         false},
        {"reference gamut", "0", "0", "", "", "13", "", fogra.c_str(), 1.0, 1.0, 21, 22, true},
        {"reference gamut for the second method", "0", "0", "", "", "1", "13", fogra.c_str(), 1.0,
         1.0, 21, 22, true},
        {"a reference profile without method 13", "0", "0", "", "", "1", "14", fogra.c_str(), 1.0,
         1.0, 21, 22, false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Options stay set on a profiler, so each row starts with a new one.
        AmbrixProfiler profiler;
        PrinterTablesSetData(profiler, FograData().cmyk, FograData().lab);
        // The profiler is lent the shared model by raw pointer; FograData holds it beyond the life
        // of this profiler.
        profiler.SetDeviceModel(FograData().model.Get());
        SmallTables(profiler);
        profiler.SetOption("PerceptualChromaCompression", row.perceptualChroma);
        profiler.SetOption("SaturationChromaCompression", row.saturationChroma);
        profiler.SetOption("OOGMethod", row.oog0);
        profiler.SetOption("OOGMethod1", row.oog1);
        profiler.SetOption("PerceptualCompression", row.perceptual);
        profiler.SetOption("PerceptualCompression2", row.perceptual2);
        profiler.SetOption("RefGamutProfile", row.refGamut);
        VhObjectPtr<VhICCProfilePrtr> builder = NewBuilder();
        profiler.BuildPrinterTables(*builder, nullptr);
        // Index 0 belongs to the perceptual table and index 2 to the saturation table, the same
        // numbering as B2A0 and B2A2.
        EXPECT_NEAR(builder->GetChromaFactor(0), row.perceptualFactor, 1e-12);
        EXPECT_NEAR(builder->GetChromaFactor(2), row.saturationFactor, 1e-12);
        EXPECT_EQ(builder->GetOutOfGamutMethod(VhFourCC("B2A0")), row.method0);
        EXPECT_EQ(builder->GetOutOfGamutMethod(VhFourCC("B2A1")), row.method1);
        EXPECT_EQ(builder->GetRefGamutTrafo() != nullptr, row.withRefGamut);
        // The reference gamut is the profile's relative colorimetric transform, as LittleCMS
        // reads it; its perceptual table of colprof lies several Delta E away.
        if (builder->GetRefGamutTrafo())
        {
            cmsHPROFILE reference = cmsOpenProfileFromFile(fogra.c_str(), "r");
            cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
            // Without the no-optimize flag LittleCMS may replace the profile's tables by a
            // resampled grid, and its interpolation error would count against the 0.5 allowed
            // below.
            cmsHTRANSFORM relative =
                cmsCreateTransform(reference, TYPE_CMYK_DBL, lab, TYPE_Lab_DBL,
                                   INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOOPTIMIZE);
            ASSERT_NE(relative, nullptr);
            for (const double ink : {50.0, 100.0})
            {
                // One ink value drives four channels: 50 gives (50, 25, 12.5, 25) and 100 gives
                // (100, 50, 25, 50), a mid tone and a dark one.
                const double cmyk[4] = {ink, 0.5 * ink, 0.25 * ink, 0.5 * ink};
                cmsCIELab expected;
                cmsDoTransform(relative, cmyk, &expected, 1);
                // The builder's transform may deliver another colour type than Lab, so the result
                // is converted before it is compared.
                const VhVector got = VhConvertColor(
                    VhColorTypeLab, builder->GetRefGamutTrafo()->Apply(VhVector(
                                        4, VhColorTypeCMYK, cmyk[0], cmyk[1], cmyk[2], cmyk[3])));
                // The three-argument hypot is the plain Euclidean Delta E. A bound of 0.5 is tight
                // enough to tell the relative colorimetric table from the perceptual one.
                EXPECT_LT(std::hypot(got[0] - expected.L, got[1] - expected.a, got[2] - expected.b),
                          0.5)
                    << ink;
            }
            cmsDeleteTransform(relative);
            cmsCloseProfile(lab);
            cmsCloseProfile(reference);
        }
        EXPECT_NE(builder->FindTag(VhFourCC("B2A0")), nullptr);
    }
}

// The chad tag is expected only when the source and destination illuminations differ and the
// profiler works from the measured data. With a device model handed in, the same D50 to D65 change
// leaves no tag.
TEST(AmbrixPrinterTablesTest, AdaptationTagOnlyForAnIlluminationChangeOfTheData)
{
    struct Row
    {
        const char* name;
        const char* destination;
        bool withModel;
        bool chad;
    };
    const Row rows[] = {
        {"illumination change from the data", "D65", false, true},
        {"no illumination change", "", false, false},
        {"illumination change with a device model", "D65", true, false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        AmbrixProfiler profiler;
        PrinterTablesSetData(profiler, FograData().cmyk, FograData().lab);
        if (row.withModel) profiler.SetDeviceModel(FograData().model.Get());
        SmallTables(profiler);
        profiler.SetOption("SrcIllumination", "D50");
        profiler.SetOption("DstIllumination", row.destination);
        VhObjectPtr<VhICCProfilePrtr> builder = NewBuilder();
        profiler.BuildPrinterTables(*builder, nullptr);
        EXPECT_EQ(builder->FindTag(VhFourCC("chad")) != nullptr, row.chad);
        // Checked in each row, so that an absent chad cannot come from a build that wrote no
        // tables at all.
        EXPECT_NE(builder->FindTag(VhFourCC("A2B1")), nullptr);
    }
}

TEST(AmbrixPrinterTablesTest, CMYKWithoutSeparationIsDeclaredAsFourColours)
{
    // Black first: a black limit of 0 then finds no black channel in fourth place to hold at 0.
    const Fogra& fogra = FograData();
    // Channel i takes channel (i + 3) % 4 of the normal order: 0 takes 3 (black), 1 takes 0
    // (cyan), 2 takes 1 and 3 takes 2 (yellow). The type still says CMYK, so only the options can
    // make the build treat the data differently.
    VhMatrix blackFirst(4, fogra.cmyk.GetCols(), VhColorTypeCMYK);
    for (int32_t j = 0; j < fogra.cmyk.GetCols(); ++j)
        for (int32_t i = 0; i < 4; ++i)
            blackFirst(i, j) = fogra.cmyk((i + 3) % 4, j);
    struct Row
    {
        const char* name;
        const VhMatrix* device;
        const char* inkMax;
        const char* declared;
        const char* space;
    };
    // The last two rows share data and ink limits and differ in DCSDataType alone: the declared
    // type wins over the 4CLR that the build would otherwise write.
    const Row rows[] = {
        {"separated CMYK", &fogra.cmyk, "", "", "CMYK"},
        {"no separation", &blackFirst, "100 100 100 0", "", "4CLR"},
        {"no separation, declared CMYK", &blackFirst, "100 100 100 0", "CMYK", "CMYK"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        AmbrixProfiler profiler;
        PrinterTablesSetData(profiler, *row.device, fogra.lab);
        SmallTables(profiler);
        profiler.SetOption("InkMax", row.inkMax);
        profiler.SetOption("DCSDataType", row.declared);
        VhObjectPtr<VhICCProfilePrtr> builder = NewBuilder();
        profiler.BuildPrinterTables(*builder, nullptr);
        EXPECT_EQ(builder->GetHeader().colorSpace, VhString(row.space).ToFourCC());
    }
}

// The separation's ink limits and the profile's model learn from the data side by side: the
// tables must not depend on how many processors there are, progress comes from the calling thread
// alone, and a cancel while the model learns ends the build.
TEST(AmbrixPrinterTablesTest, ModelAndInkLimitsSideBySideKeepTheBytesAndTheProgress)
{
    // A progress sink that notes calls from a foreign thread and can cancel at a chosen fraction.
    // It remembers the thread that constructs it, so it has to be created on the thread that runs
    // the build.
    class CallerOnly : public VhProgress
    {
    public:
        explicit CallerOnly(double cancelAt) : m_CancelAt(cancelAt) {}
        void SetProgress(double fraction) override
        {
            if (std::this_thread::get_id() != m_Caller) elsewhere = true;
            // Recorded before the throw, so last includes the fraction that triggered the cancel.
            // The maximum keeps it from falling if a later call reports less.
            last = std::max(last, fraction);
            if (fraction >= m_CancelAt) VH_THROW(VhCancel);
        }
        bool elsewhere = false;
        double last = 0.0;

    private:
        const double m_CancelAt;
        const std::thread::id m_Caller = std::this_thread::get_id();
    };
    // No device model is set here: the model has to be learned during the build, or there would be
    // nothing to run beside the search for the ink limits.
    const auto build = [](const char* name, VhProgress* progress)
    {
        AmbrixProfiler profiler;
        PrinterTablesSetData(profiler, FograData().cmyk, FograData().lab);
        SmallTables(profiler);
        profiler.SetOption("BlackGeneration", "GCRSmooth");
        profiler.SetOption("InkMax", "100 100 100 100 Auto");
        profiler.SetOption("InkTotalMinimum", "275");
        VhObjectPtr<VhICCProfilePrtr> builder = NewBuilder();
        profiler.BuildPrinterTables(*builder, progress);
        return ProfileBytesWithoutDate(*builder, name);
    };
    std::string alone;
    {
        // The pin lasts only to the end of these braces; the second build has to run with the
        // machine's normal processor count for the comparison to mean anything.
        const VhTestOneProcessor pinned;
        ASSERT_EQ(VhProcessorCount(), 1);
        alone = build("alone.icc", nullptr);
    }
    // A threshold of 2.0 lies above a complete fraction of 1, so this sink watches without ever
    // cancelling.
    CallerOnly whole(2.0);
    const std::string split = build("split.icc", &whole);
    // An ICC header takes 128 bytes. Requiring more rules out that two empty or header-only files
    // count as equal.
    ASSERT_GT(alone.size(), 128u);
    // Compared inside EXPECT_TRUE so that a mismatch does not print two binary profiles into the
    // log.
    EXPECT_TRUE(split == alone);
    EXPECT_FALSE(whole.elsewhere);

    // The model tells the build's progress from a tenth of it on, the tables after a fifth.
    CallerOnly cancel(0.11);
    EXPECT_EQ(VhErrorCodeOf([&] { build("cancelled.icc", &cancel); }), VhCancel);
    EXPECT_FALSE(cancel.elsewhere);
    // A highest fraction below 0.19 shows that the build stopped in the model's share, before the
    // tables began at 0.2.
    EXPECT_LT(cancel.last, 0.19);
}

TEST(AmbrixGreyFilterTablesTest, PureBlackExceptionsFilterTheGreys)
{
    // Nodes of a 3-point Lab grid: 4 is the neutral L* 0, 13 the neutral L* 50.
    constexpr int32_t kBlackNode = 4;
    // With three steps per axis the node number is 9 * L + 3 * a + b, each step from 0 to 2. The
    // neutral axis has a = b = 1, so L step 0 gives 3 + 1 = 4 and L step 1 gives 9 + 3 + 1 = 13.
    constexpr int32_t kGreyNode = 13;
    struct Row
    {
        const char* exceptions;
        bool blackChanged;
        bool greyChanged;
    };
    // Read as bits, 1 changes the black node alone, 4 changes black and grey, and 2 changes
    // neither, so 6 (4 + 2) behaves like 4.
    const Row rows[] = {{"", false, false},
                        {"2", false, false},
                        {"1", true, false},
                        {"4", true, true},
                        {"6", true, true}};
    // Filled by the first row and used as the reference for the later ones, so the row that
    // expects no change has to stay first.
    VhVector plain[2];
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.exceptions);
        AmbrixProfiler profiler;
        PrinterTablesSetData(profiler, FograData().cmyk, FograData().lab);
        profiler.SetDeviceModel(FograData().model.Get());
        SmallTables(profiler);
        profiler.SetOption("Exceptions", row.exceptions);
        VhObjectPtr<VhICCProfilePrtr> builder = NewBuilder();
        EXPECT_EQ(VhErrorCodeOf([&] { profiler.BuildPrinterTables(*builder, nullptr); }), 0);
        VhICCTag* tag = builder->FindTag(VhFourCC("B2A1"));
        ASSERT_NE(tag, nullptr);
        auto* table = static_cast<VhICCLutTag*>(tag->CastTo("VhICCLutTag"));
        VhVector nodes[2];
        table->GetGridEntry(nodes[0], kBlackNode);
        table->GetGridEntry(nodes[1], kGreyNode);
        if (plain[0].GetSize() == 0)
        {
            plain[0] = nodes[0];
            plain[1] = nodes[1];
        }
        // Both directions are tested: a node that should stay may move by at most 1e-3, and one
        // that should change has to move by more.
        EXPECT_EQ(nodes[0].MaxAbsDifference(plain[0]) > 1e-3, row.blackChanged);
        EXPECT_EQ(nodes[1].MaxAbsDifference(plain[1]) > 1e-3, row.greyChanged);
    }
}

TEST(AmbrixGreyFilterTablesTest, GreyFilteredPrinterProfilePrintsGreysWithBlack)
{
    AmbrixProfiler profiler;
    PrinterTablesSetData(profiler, FograData().cmyk, FograData().lab);
    profiler.SetDeviceModel(FograData().model.Get());
    profiler.SetOption("ProfileSize", "-4");
    // Greys are judged through the written tables here, between nodes as well as on them, so the
    // three-point grids of the other tests would be too coarse. The gamut table plays no part and
    // stays at 3.
    for (const char* key : {"GridB2A0", "GridB2A1", "GridB2A2"})
        profiler.SetOption(key, "17");
    profiler.SetOption("GridGamut", "3");
    profiler.SetOption("Exceptions", "4");
    VhObjectPtr<VhICCProfilePrtr> builder = NewBuilder();
    profiler.BuildPrinterTables(*builder, nullptr);
    const fs::path file = VhTestFolder() / "grey.icc";
    builder->WriteFile(VhFileSpec(VhString(file.c_str())), 0, false);
    // The intents 0, 1 and 2 read B2A0, B2A1 and B2A2, so each of the three tables has to carry
    // the filter.
    for (const int intent : {0, 1, 2})
    {
        SCOPED_TRACE(intent);
        const GrayFilterSeparation greys = GrayFilterMeasure(file.string(), intent);
        std::printf("intent %d: %d greys, largest C, M or Y %.2f %%\n", intent, greys.greys,
                    greys.largestCMY);
        // A lower bound on the number of greys keeps the two checks below from passing on an empty
        // measurement.
        EXPECT_GT(greys.greys, 50);
        EXPECT_EQ(greys.blackNotLargest, 0);
        EXPECT_LE(greys.largestCMY, 5.0);
    }
}

TEST(AmbrixPrinterTablesTest, MeasurementDataStoredAsPrepared)
{
    struct Row
    {
        const char* name;
        const char* save;
        bool withModel;
        int32_t code;
        bool targ;
        bool trg2;
    };
    // Bit 4 stores the prepared data in targ and bit 8 stores them in trg2. The last row shows
    // that a CMYK device model does not stop the data from being stored.
    const Row rows[] = {
        {"first copy", "4", false, 0, true, false},
        {"second copy", "8", false, 0, false, true},
        {"none", "0", false, 0, false, false},
        {"a CMYK device model's data on the IT8.7/4 chart", "4", true, 0, true, false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        AmbrixProfiler profiler;
        PrinterTablesSetData(profiler, FograData().cmyk, FograData().lab);
        if (row.withModel) profiler.SetDeviceModel(FograData().model.Get());
        SmallTables(profiler);
        profiler.SetOption("SaveProfilerData", row.save);
        VhObjectPtr<VhICCProfilePrtr> builder = NewBuilder();
        EXPECT_EQ(VhErrorCodeOf([&] { profiler.BuildPrinterTables(*builder, nullptr); }),
                  row.code);
        EXPECT_EQ(builder->FindTag(VhFourCC("targ")) != nullptr, row.targ);
        EXPECT_EQ(builder->FindTag(VhFourCC("trg2")) != nullptr, row.trg2);
    }
}

// A CMYK device model's data go in as the IT8.7/4 chart (the published TR003 device values) with
// the model's colours on it, read back from 'targ'.
TEST(AmbrixPrinterTablesTest, DeviceModelDataStoredOnTheIT874Chart)
{
    AmbrixProfiler profiler;
    PrinterTablesSetData(profiler, FograData().cmyk, FograData().lab);
    profiler.SetDeviceModel(FograData().model.Get());
    SmallTables(profiler);
    profiler.SetOption("SaveProfilerData", "4");
    VhObjectPtr<VhICCProfilePrtr> builder = NewBuilder();
    profiler.BuildPrinterTables(*builder, nullptr);
    ASSERT_NE(builder->FindTag(VhFourCC("targ")), nullptr);

    VhMatrix tr003, unused;
    ReadTi3("/usr/share/color/icc/TR003.ti3", tr003, unused);
    VhMatrix device;
    // A flag of 0 reads back the device values; VhTargetDataMeasurements further down reads the
    // colours from the same tag.
    VhReadProfileTargetData(device, *builder, 0, nullptr);
    ASSERT_EQ(device.GetCols(), 1617);
    ASSERT_EQ(device.GetRows(), 4);
    for (int32_t j = 0; j < device.GetCols(); ++j)
        for (int32_t i = 0; i < 4; ++i)
            ASSERT_NEAR(device(i, j), tr003(i, j), 0.01) << "patch " << j;

    VhMatrix measured;
    VhReadProfileTargetData(measured, *builder, VhTargetDataMeasurements, nullptr);
    ASSERT_EQ(measured.GetCols(), 1617);
    VhMatrix measuredLab;
    VhConvertColorMatrix(measuredLab, VhColorTypeLab, measured);
    // Steps of 101 visit 17 of the 1617 patches, from 0 to 1616, so the first and the last are
    // both among them.
    for (int32_t j = 0; j < measured.GetCols(); j += 101)
    {
        VhVector expected;
        VhConvertColor(expected, VhColorTypeLab, FograData().model->Apply(tr003.GetColumn(j)));
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_NEAR(measuredLab(i, j), expected[i], 0.01) << "patch " << j;
    }
}

// A five-ink press described black first: the tables are built in the press's ink order and
// turned round afterwards, so they match those of the press described in its own order.
TEST(AmbrixPrinterTablesTest, ChannelOrderOfAFiveInkPress)
{
    VhObjectPtr<VhTrafo> press(new LightCyanPress(FograData().model.Get()), true);
    VhObjectPtr<VhTrafo> reordered(new ReorderedPress(press.Get()), true);
    VhMatrix device, colors;
    LightCyanChart(press.Get(), FograData().cmyk, device, colors);
    // Channel i takes press channel (i + 3) % 5: 0 takes 3 (black), 1 takes 4 (light cyan), 2
    // takes 0 (cyan). This is the inverse of ReorderedPress::Canonical, so both models see the
    // same inks for column j and share one colours matrix.
    VhMatrix blackFirst(5, device.GetCols(), device.GetType());
    for (int32_t j = 0; j < device.GetCols(); ++j)
        for (int32_t i = 0; i < 5; ++i)
            blackFirst(i, j) = device((i + 3) % 5, j);
    // One way of describing the press; file is filled in by the build loop and read by the
    // LittleCMS comparison after it.
    struct Built
    {
        const char* name;
        VhTrafo* model;
        const char* order;
        const VhMatrix* data;
        fs::path file;
    };
    Built built[] = {{"press order", press.Get(), "", &device, {}},
                     {"black first", reordered.Get(), "2 3 4 0 1", &blackFirst, {}}};
    for (Built& b : built)
    {
        AmbrixProfiler profiler;
        PrinterTablesSetData(profiler, *b.data, colors);
        profiler.SetOption("SaveProfilerData", "4");
        profiler.SetDeviceModel(b.model);
        SmallTables(profiler);
        profiler.SetOption("ChannelOrder", b.order);
        // Reordered nodes are read through the other channels' input curves: five points keep
        // that below 0.4 (three leave 1.4).
        profiler.SetOption("GridA2B1", "5");
        VhObjectPtr<VhICCProfilePrtr> builder = NewBuilder();
        profiler.BuildPrinterTables(*builder, nullptr);
        // The stored data are in the order of the finished tables: the data's own.
        VhMatrix stored;
        VhReadProfileTargetData(stored, *builder, 0, nullptr);
        ASSERT_EQ(stored.GetCols(), b.data->GetCols()) << b.name;
        ASSERT_EQ(stored.GetRows(), 5) << b.name;
        for (int32_t j = 0; j < stored.GetCols(); j += 97)
            for (int32_t i = 0; i < 5; ++i)
                EXPECT_NEAR(stored(i, j), (*b.data)(i, j), 0.01) << b.name << " " << j;
        b.file = VhTestFolder() / (std::string(b.name) + ".icc");
        builder->WriteFile(VhFileSpec(b.file.c_str()), VhICCWriteVersion2, true);
    }
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    cmsHPROFILE own = cmsOpenProfileFromFile(built[0].file.c_str(), "r");
    cmsHPROFILE turned = cmsOpenProfileFromFile(built[1].file.c_str(), "r");
    ASSERT_NE(own, nullptr);
    ASSERT_NE(turned, nullptr);
    cmsHTRANSFORM ownToLab = FiveInkToLab(own, lab);
    cmsHTRANSFORM turnedToLab = FiveInkToLab(turned, lab);
    ASSERT_NE(ownToLab, nullptr);
    ASSERT_NE(turnedToLab, nullptr);
    // Values in press order: bare paper, solid cyan, solid black, solid light cyan, then three
    // mixtures. The single inks expose a swapped channel at once.
    const double samples[][5] = {
        {0, 0, 0, 0, 0}, {100, 0, 0, 0, 0}, {0, 0, 0, 100, 0}, {0, 0, 0, 0, 100},
        {50, 20, 70, 10, 30}, {10, 80, 30, 60, 0}, {0, 0, 100, 0, 50},
    };
    double worst = 0.0;
    for (const auto& sample : samples)
    {
        // The same inks, black first.
        const double blackFirst[5] = {sample[3], sample[4], sample[0], sample[1], sample[2]};
        cmsCIELab want, got;
        cmsDoTransform(ownToLab, sample, &want, 1);
        cmsDoTransform(turnedToLab, blackFirst, &got, 1);
        worst = std::max(worst, cmsDeltaE(&got, &want));
    }
    std::printf("five inks black first against press order: A2B1 worst dE %.3f\n", worst);
    EXPECT_LT(worst, 1.0);

    // And the black-first tables deliver black in their first channel.
    const cmsUInt32Number fiveInks = FLOAT_SH(1) | COLORSPACE_SH(PT_MCH5) | CHANNELS_SH(5) |
                                     BYTES_SH(0);
    cmsHTRANSFORM ownFromLab = cmsCreateTransform(lab, TYPE_Lab_DBL, own, fiveInks,
                                                  INTENT_RELATIVE_COLORIMETRIC, 0);
    cmsHTRANSFORM turnedFromLab = cmsCreateTransform(lab, TYPE_Lab_DBL, turned, fiveInks,
                                                     INTENT_RELATIVE_COLORIMETRIC, 0);
    ASSERT_NE(ownFromLab, nullptr);
    ASSERT_NE(turnedFromLab, nullptr);
    double worstInk = 0.0;
    for (const cmsCIELab& color : {cmsCIELab{20, 0, 0}, cmsCIELab{50, -30, -30},
                                   cmsCIELab{60, 40, 20}, cmsCIELab{85, 0, 60}})
    {
        double ownInks[5], turnedInks[5];
        cmsDoTransform(ownFromLab, &color, ownInks, 1);
        cmsDoTransform(turnedFromLab, &color, turnedInks, 1);
        // Black-first place i holds press channel from[i], so turnedInks[0] is compared with
        // ownInks[3], the black. It runs the opposite way to the list in Canonical.
        const int32_t from[5] = {3, 4, 0, 1, 2};
        for (int32_t i = 0; i < 5; ++i)
            worstInk = std::max(worstInk, std::abs(turnedInks[i] - ownInks[from[i]]));
    }
    std::printf("five inks black first against press order: B2A1 worst ink %.3f %%\n", worstInk);
    EXPECT_LT(worstInk, 2.0);
    cmsDeleteTransform(ownFromLab);
    cmsDeleteTransform(turnedFromLab);
    cmsDeleteTransform(ownToLab);
    cmsDeleteTransform(turnedToLab);
    cmsCloseProfile(own);
    cmsCloseProfile(turned);
    cmsCloseProfile(lab);
}
