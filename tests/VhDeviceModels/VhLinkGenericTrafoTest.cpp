/*
 * Checks links, which replace a chain of colour transforms by input curves, a grid and output
 * curves. MakeChain and MakeLink build the usual subjects, and Convert turns a link into a vector
 * of pixel results, so that two links can be compared exactly. The first tests cover the choice of
 * grid size and the split of a chain into three stages; later ones cover accuracy, copying,
 * streams, explicit ranges, errors during a build, divided builds, node access and matrices.
 * Transforms are reference counted: whoever creates one with new either releases it or hands it to
 * an adopting list or pointer.
 */
#include "VhLinkGenericTrafo.h"

#include "VhBuffer.h"
#include "VhColorLinearization.h"
#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhFileSpec.h"
#include "VhLinearization.h"
#include "VhTestSupport.h"
#include "VhTrafoList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

// A per-channel stage of any type that announces an ICC grid of its own in parameter 2.
VhColorLinearization* GridCurves(VhColorType type, const char* gridPoints, double gamma)
{
    // Each channel gets the same gamma. The caller owns the result; the tests pass it to a list
    // that adopts it.
    auto* curves = new VhColorLinearization(type);
    for (int32_t c = 0; c < curves->GetCount(); ++c)
        curves->GetCurve(c).SetCurveCode(gamma);
    curves->SetParam(2, gridPoints);
    return curves;
}

// A transform of n inputs that only announces a grid in parameter 2.
class GridTrafo : public VhTrafo
{
public:
    // Keeps the pointer and not a copy of the text, so the text must outlive the object. The tests
    // pass string literals.
    GridTrafo(int32_t inputs, const char* grid) : m_Inputs(inputs), m_Grid(grid) {}
    int32_t GetSrcDim() const override { return m_Inputs; }
    VhString GetParam(int32_t id) override { return id == 2 ? VhString(m_Grid) : VhString("0"); }

private:
    int32_t m_Inputs;
    const char* m_Grid;
};

// The expected sizes keep the announced nodes on the link's grid by multiplying the intervals by a
// whole number, as far as the quality's own size allows: 17 for three inputs at quality 0, 33 at
// -2. So 9 points become 2 * 8 + 1 = 17, and 10 points at -2 become 3 * 9 + 1 = 28, while 10
// points at quality 0 stay 10, since 19 would exceed 17. An announced size above the quality's,
// such as 33 at quality 0, is kept up to the cap of 65.
TEST(VhLinkGenericTrafoTest, GridSizeFollowsTheFirstTableOfTheChain)
{
    struct Row
    {
        const char* name;
        int32_t inputs;
        const char* grid;
        int32_t quality;
        int32_t expected;
    };
    const Row rows[] = {
        {"17 points at quality -2", 3, "17", -2, 33},
        {"10 points at quality 0", 3, "10", 0, 10},
        {"10 points at quality -2", 3, "10", -2, 28},
        {"9 points at quality 0", 3, "9", 0, 17},
        {"no grid", 3, "", 0, 17},
        {"two points are no grid", 4, "2", 0, 9},
        {"an ICC grid above the engine's 65 points is capped", 3, "255", 0, 65},
        {"33 points above the quality", 3, "33", 0, 33},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        GridTrafo trafo(row.inputs, row.grid);
        EXPECT_EQ(VhLinkGridSizeForTrafo(&trafo, row.quality), row.expected);
        // The same size must come out when a stage without a usable grid stands in front, so the
        // search has to go on to the next stage. The list is declared after trafo and is therefore
        // destroyed first, while the stack object it refers to still exists.
        VhTrafoList list(new GridTrafo(row.inputs, ""), &trafo);
        // This list does not adopt its parts. Without the release, the creating reference to the
        // first stage would never be dropped.
        list.GetFirst()->Release();
        EXPECT_EQ(VhLinkGridSizeForTrafo(&list, row.quality), row.expected);
    }
}

// The converters answer the base class name; they are told apart by their type.
std::vector<std::string> ClassNames(const VhTrafoList& list)
{
    std::vector<std::string> names;
    for (int32_t i = 0; i < list.GetCount(); ++i)
        names.push_back(dynamic_cast<VhDefaultColorTrafo*>(list.GetAt(i))
                            ? "VhDefaultColorTrafo"
                            : list.GetAt(i)->ClassName());
    return names;
}

// Curves with a table of their own may become the input stage only if their nodes fall on nodes of
// the link's grid. Nine points have 8 intervals, which divide the 16 of a 17-point grid, so they
// move to the input. Ten points have 9, which do not divide 16, so those curves stay in the middle
// and are sampled with the conversion. The Lab curves at the end go to the output in both cases.
TEST(VhLinkGenericTrafoTest, SplitKeepsCurvesThatFitTheGrid)
{
    using Names = std::vector<std::string>;
    struct Row
    {
        const char* name;
        const char* grid;
        int32_t quality;
        Names input;
        Names middle;
        Names output;
    };
    // A quality of 17 names the grid size directly. Quality 0 would give the second row a 10-point
    // grid, which its curves fit.
    const Row rows[] = {
        {"9-point table curves at quality 0",
         "9",
         0,
         {"VhColorLinearization"},
         {"VhDefaultColorTrafo", "VhDefaultColorTrafo"},
         {"VhDefaultColorTrafo", "VhColorLinearization"}},
        {"10-point table curves at 17 points",
         "10",
         17,
         {},
         {"VhDefaultColorTrafo", "VhColorLinearization", "VhDefaultColorTrafo"},
         {"VhDefaultColorTrafo", "VhColorLinearization"}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhTrafoList chain(GridCurves(VhColorTypeRGB, row.grid, 2.2),
                          new VhDefaultColorTrafo(VhColorTypeRGB, VhColorTypeLab),
                          GridCurves(VhColorTypeLab, "", 1.0), nullptr, nullptr, nullptr, true);
        VhTrafoList input, middle, output;
        VhSplitTrafoForLink(&chain, input, middle, output, row.quality);
        EXPECT_EQ(ClassNames(input), row.input);
        EXPECT_EQ(ClassNames(middle), row.middle);
        EXPECT_EQ(ClassNames(output), row.output);
        // Wherever the curves go, the middle alone must lead from the source type to the
        // destination type.
        EXPECT_EQ(middle.GetDstType(VhColorTypeRGB), VhColorTypeLab);
    }
}

// When the input stage has taken the only part of the chain, the middle is filled with two RGB to
// RGB converters, so the type is still known at both of its ends.
TEST(VhLinkGenericTrafoTest, SplitOfCurvesAloneGetsAnIdentityMiddle)
{
    VhTrafoList chain(GridCurves(VhColorTypeRGB, "", 1.8), nullptr, nullptr, nullptr, nullptr,
                      nullptr, true);
    VhTrafoList input, middle, output;
    VhSplitTrafoForLink(&chain, input, middle, output, 0);
    EXPECT_EQ(input.GetCount(), 1);
    EXPECT_EQ(output.GetCount(), 0);
    // An assertion that ends the test, because the loop reads both entries.
    ASSERT_EQ(middle.GetCount(), 2);
    for (int32_t i = 0; i < 2; ++i)
    {
        EXPECT_NE(dynamic_cast<VhDefaultColorTrafo*>(middle.GetAt(i)), nullptr);
        EXPECT_EQ(middle.GetAt(i)->GetSrcType(), VhColorTypeRGB);
        EXPECT_EQ(middle.GetAt(i)->GetDstType(0), VhColorTypeRGB);
    }
}

// A CMYK source gets a grid point stage on each side of the boundary between input and middle,
// even though the chain holds no curves at all. The pair belongs together: an input stage without
// its counterpart at the head of the middle would shift the colours.
TEST(VhLinkGenericTrafoTest, InkSourcesGetTheGridLinearizationAroundTheMiddle)
{
    VhDefaultColorTrafo toLab(VhColorTypeCMYK, VhColorTypeLab);
    VhTrafoList input, middle, output;
    VhSplitTrafoForLink(&toLab, input, middle, output, 0);
    EXPECT_EQ(ClassNames(input), std::vector<std::string>{"VhDeLinearizeGridPoints"});
    ASSERT_GE(middle.GetCount(), 2);
    EXPECT_STREQ(middle.GetFirst()->ClassName(), "VhLinearizeGridPoints");
    EXPECT_EQ(output.GetCount(), 0);
}

struct Chain
{
    const char* name;
    VhColorType src;
    VhColorType dst;
    // Zero and below select a preset, with -2 finer than 0. Positive values in these tests are the
    // number of grid points per axis.
    int32_t quality;
    // Worst Euclidean error of the link against the chain in double, measured.
    double worst;
};

// The chain in double: curves, a conversion, curves.
VhTrafoList* MakeChain(VhColorType src, VhColorType dst)
{
    // The exponents differ by channel, 1.0, 1.2, 1.4 and for a fourth channel 1.6, so a link that
    // mixes up channels gives other results. The caller must release the returned list.
    auto* in = new VhColorLinearization(src);
    for (int32_t c = 0; c < in->GetCount(); ++c)
        in->GetCurve(c).SetCurveCode(1.0 + 0.2 * c);
    auto* out = new VhColorLinearization(dst);
    out->GetCurve(0).SetCurveCode(1.1);
    return new VhTrafoList(in, new VhDefaultColorTrafo(src, dst), out, nullptr, nullptr, nullptr,
                           true);
}

// Draws one number per channel, in channel order, and spreads it over the nominal range of the
// type. The same generator state therefore gives the same colour.
VhVector RandomColor(VhColorType type, std::mt19937& random)
{
    const VhVector min = VhColorRangeMin(type, VhColorEncodingNominal);
    const VhVector max = VhColorRangeMax(type, VhColorEncodingNominal);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    VhVector v(min.GetSize(), type);
    for (int32_t c = 0; c < v.GetSize(); ++c)
        v[c] = min.GetValue(c) + unit(random) * (max.GetValue(c) - min.GetValue(c));
    return v;
}

// The worst errors lie near black, where L* rises steeply.
TEST(VhLinkGenericTrafoTest, LinksOfSmoothChainsStayNearTheChain)
{
    const Chain chains[] = {
        {"RGB to Lab, quality 0", VhColorTypeRGB, VhColorTypeLab, 0, 3.0},
        {"RGB to Lab, quality -2", VhColorTypeRGB, VhColorTypeLab, -2, 0.85},
        {"CMYK to Lab, quality 0", VhColorTypeCMYK, VhColorTypeLab, 0, 2.9},
        {"CMYK to Lab, quality -2", VhColorTypeCMYK, VhColorTypeLab, -2, 1.1},
    };
    for (const Chain& row : chains)
    {
        SCOPED_TRACE(row.name);
        // The chain stays referenced until the end of the row because it also serves as the
        // reference for the comparison.
        VhTrafoList* chain = MakeChain(row.src, row.dst);
        VhLinkGenericTrafo link;
        link.LinkTrafo(chain, row.quality, nullptr);
        EXPECT_EQ(link.GetSrcType(), row.src);
        EXPECT_EQ(link.GetDstType(0), row.dst);
        // The seed fixes the generator's sequence, but the C++ standard leaves open how the
        // distribution turns it into doubles. The samples, and so the measured worst error, can
        // differ slightly between standard libraries.
        std::mt19937 random(11);
        double worst = 0.0;
        for (int32_t i = 0; i < 10000; ++i)
        {
            const VhVector x = RandomColor(row.src, random);
            worst = std::max(worst, link.Apply(x).Distance(chain->Apply(x)));
        }
        RecordProperty(row.name, std::to_string(worst));
        EXPECT_LT(worst, row.worst);
        chain->Release();
    }
}

// Random pixels of every channel through the 16-bit and 8-bit buffer paths, outputs appended.
std::vector<uint16_t> Convert(VhLinkGenericTrafo& link, int32_t pixels)
{
    // The inputs depend only on the fixed seed, the pixel count and the source channels, so two
    // links of the same dimensions see the same pixels. 500 pixels of an RGB to Lab link give 1500
    // values from the 16-bit path followed by 1500 from the 8-bit path.
    const int32_t n = link.GetSrcDim();
    const int32_t m = link.GetDstDim(n);
    std::mt19937 random(5);
    std::vector<uint16_t> in16(size_t(pixels * n)), out16(size_t(pixels * m));
    std::vector<uint8_t> in8(in16.size()), out8(out16.size());
    for (size_t i = 0; i < in16.size(); ++i)
    {
        in16[i] = uint16_t(random());
        // A draw of its own, so the 8-bit pixels are not rounded copies of the 16-bit ones.
        in8[i] = uint8_t(random());
    }
    link.ApplyBuffer16(pixels, in16.data(), out16.data(), 0, 0);
    link.ApplyBuffer8(pixels, in8.data(), out8.data(), 0, 0);
    out16.insert(out16.end(), out8.begin(), out8.end());
    return out16;
}

// The chain is released as soon as the tables are built, so tests that need it for comparison use
// MakeChain themselves. The caller owns the link.
VhLinkGenericTrafo* MakeLink(VhColorType src, VhColorType dst, int32_t quality)
{
    VhTrafoList* chain = MakeChain(src, dst);
    auto* link = new VhLinkGenericTrafo;
    link->LinkTrafo(chain, quality, nullptr);
    chain->Release();
    return link;
}

// At quality 0 a link given as the source keeps its grid size, and its tables must arrive bit for
// bit. With a size of its own the new link is sampled from the old one, so only closeness can be
// asked for.
TEST(VhLinkGenericTrafoTest, LinkingALinkCopiesOrResamplesItsTables)
{
    VhObjectPtr<VhLinkGenericTrafo> link(MakeLink(VhColorTypeRGB, VhColorTypeLab, 0), true);
    VhLinkGenericTrafo copy;
    copy.LinkTrafo(link.Get(), 0, nullptr);
    const VhLinkGeneric& a = link->GetEngine();
    const VhLinkGeneric& b = copy.GetEngine();
    // Must hold before the memory comparison, which reads both grids with the node count of the
    // first. The size is nodes times 3 Lab channels times 2 bytes; a 17-point grid has 4913 nodes
    // and so 29478 bytes.
    ASSERT_EQ(b.GetGridPoints(), a.GetGridPoints());
    EXPECT_EQ(std::memcmp(a.GetGrid(), b.GetGrid(), size_t(a.GetNodeCount()) * 3 * 2), 0);
    EXPECT_EQ(Convert(*link, 500), Convert(copy, 500));
    EXPECT_EQ(copy.GetSrcType(), VhColorTypeRGB);
    EXPECT_EQ(copy.GetDstType(0), VhColorTypeLab);

    VhLinkGenericTrafo finer;
    finer.LinkTrafo(link.Get(), 33, nullptr);
    EXPECT_EQ(finer.GetEngine().GetGridPoints(), 33);
    const VhVector x(3, VhColorTypeRGB, 100.0, 150.0, 200.0);
    EXPECT_LT(finer.Apply(x).Distance(link->Apply(x)), 0.05);
}

// The reading link starts out empty, so its types and tables can come only from the file. Each row
// writes a file named after itself and does not overwrite another's.
TEST(VhLinkGenericTrafoTest, FileRoundTripGivesIdenticalConversions)
{
    struct Row
    {
        const char* name;
        VhColorType src;
        VhColorType dst;
        int32_t quality;
    };
    const Row rows[] = {
        {"rgb-lab", VhColorTypeRGB, VhColorTypeLab, 0},
        {"cmyk-lab", VhColorTypeCMYK, VhColorTypeLab, -1},
        {"lab-cmyk", VhColorTypeLab, VhColorTypeCMYK, 5},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhObjectPtr<VhLinkGenericTrafo> link(MakeLink(row.src, row.dst, row.quality), true);
        const fs::path path = VhTestFolder() / (std::string(row.name) + ".link");
        link->WriteToFile(VhFileSpec(VhString(path.c_str())));
        VhLinkGenericTrafo read;
        read.ReadFromFile(VhFileSpec(VhString(path.c_str())));
        EXPECT_EQ(Convert(*link, 300), Convert(read, 300));
        EXPECT_EQ(read.GetSrcType(), row.src);
        EXPECT_EQ(read.GetDstType(0), row.dst);
    }
}

TEST(VhLinkGenericTrafoTest, BrokenStreamsFailAndLeaveTheLinkAsItWas)
{
    // A one-channel link of 5 points keeps the stream short, which matters because it is read
    // again for each cut below.
    VhObjectPtr<VhLinkGenericTrafo> source(MakeLink(VhColorTypeGray, VhColorTypeGray, 5), true);
    VhBuffer written;
    source->Write(written);
    uint32_t size = 0;
    const uint8_t* data = written.GetData(&size);
    // Copied with its explicit size, since the stream may hold zero bytes that would end a C
    // string.
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    // The target differs from the stream in types and tables, so anything taken over from a failed
    // read shows up in readFails.
    VhObjectPtr<VhLinkGenericTrafo> link(MakeLink(VhColorTypeRGB, VhColorTypeLab, 3), true);
    const std::vector<uint16_t> before = Convert(*link, 50);
    // One link serves all the broken streams in turn. Damage by one of them would also be noticed
    // in the checks that follow the next.
    auto readFails = [&](const std::string& stream, int32_t code)
    {
        VhBuffer buffer(stream.data(), uint32_t(stream.size()));
        EXPECT_EQ(VhErrorCodeOf([&] { link->Read(buffer); }), code);
        EXPECT_EQ(link->GetSrcType(), VhColorTypeRGB);
        EXPECT_EQ(Convert(*link, 50), before);
    };
    struct Row
    {
        const char* name;
        size_t offset;
    };
    const Row markers[] = {{"begin marker", 0}, {"end marker", bytes.size() - 4}};
    for (const Row& row : markers)
    {
        SCOPED_TRACE(row.name);
        std::string broken = bytes;
        // Flips a single bit in the first byte of the marker and leaves the length and all other
        // bytes intact.
        broken[row.offset] ^= 0x20;
        readFails(broken, VhFormatErr);
    }
    // Every cut in the link's own bytes (begin marker, ranges, end marker) and in the engine's
    // end marker; a spread of cuts through the engine's tables, which its own tests cut field by
    // field.
    const size_t ranges = bytes.find("DIM");
    ASSERT_NE(ranges, std::string::npos);
    for (size_t cut = 0; cut < bytes.size(); cut += cut < 8 || cut + 8 >= ranges ? 1 : 97)
    {
        SCOPED_TRACE("cut at " + std::to_string(cut));
        // The first cut passes an empty stream. The full length is not among the cuts, as the
        // whole stream is valid.
        readFails(bytes.substr(0, cut), VhFormatErr);
    }
    // Ranges of a type whose channels do not fit the tables.
    std::string foreign = bytes;
    const std::string gray = "TYPE " + std::to_string(VhColorTypeGray);
    const size_t at = foreign.find(gray);
    ASSERT_NE(at, std::string::npos);
    // The tables stay those of one channel while the type now calls for three, so the reader has
    // to compare the two instead of trusting the type.
    foreign.replace(at, gray.size(), "TYPE " + std::to_string(VhColorTypeRGB));
    readFails(foreign, VhFormatErr);

    // After all the failures the same link must still accept the intact stream and become equal to
    // its source.
    VhBuffer good(bytes.data(), uint32_t(bytes.size()));
    link->Read(good);
    EXPECT_EQ(link->GetSrcType(), VhColorTypeGray);
    EXPECT_EQ(Convert(*link, 50), Convert(*source, 50));
}

TEST(VhLinkGenericTrafoTest, ExplicitRangesAreCheckedAndReadBackAsTheTypes)
{
    VhDefaultColorTrafo middle(VhColorTypeRGB, VhColorTypeRGB);
    const VhVector unit0(3, VhColorTypeRGB, 0.0, 0.0, 0.0), unit1(3, VhColorTypeRGB, 1.0, 1.0, 1.0);
    VhLinkGenericTrafo link;
    EXPECT_EQ(VhErrorCodeOf(
                  [&] {
                      // The lower end of the destination range has two channels instead of three.
                      // The missing grid afterwards shows that ranges are checked before anything
                      // is built.
                      link.LinkTrafos(nullptr, &middle, nullptr, unit0, unit1, VhVector(2), unit1,
                                      0, nullptr);
                  }),
              VhDimMismatch);
    EXPECT_EQ(link.GetEngine().GetGrid(), nullptr);
    EXPECT_EQ(VhErrorCodeOf(
                  [&] {
                      // With neither curves nor a middle there is nothing to link, which is an
                      // argument error. Curves without a middle are allowed, as
                      // CurvesAloneLeaveTheGridAnIdentity shows.
                      link.LinkTrafos(nullptr, nullptr, nullptr, unit0, unit1, unit0, unit1, 0,
                                      nullptr);
                  }),
              VhArgErr);
    // Both ends run from 0 to 1 instead of the nominal 0 to 255. As the middle passes RGB on
    // unchanged, 0.5 must come back as 0.5; the tolerance of 1e-4 is about 6.5 steps of a 16-bit
    // code.
    link.LinkTrafos(nullptr, &middle, nullptr, unit0, unit1, unit0, unit1, 0, nullptr);
    EXPECT_NEAR(link.Apply(VhVector(3, VhColorTypeRGB, 0.25, 0.5, 1.0)).GetValue(1), 0.5, 1e-4);

    VhBuffer stream;
    link.Write(stream);
    // Writing leaves the position at the end of the stream, and reading starts at the current
    // position.
    stream.Seek(0, 0);
    VhLinkGenericTrafo read;
    read.Read(stream);
    // The stream carries the types and not the numbers of the ranges. A link built on 0 to 1
    // therefore answers on 0 to 255 after it has been read back.
    EXPECT_EQ(read.GetRangeMax().GetValue(0), 255.0);
    EXPECT_TRUE(VhVectorsEqual(read.GetRangeMin(),
                               VhColorRangeMin(VhColorTypeRGB, VhColorEncodingNominal)));
}

TEST(VhLinkGenericTrafoTest, CurvesAloneLeaveTheGridAnIdentity)
{
    // Only input curves: the grid between them must pass every channel on unchanged.
    VhColorLinearization curves(VhColorTypeRGB);
    // Only the second channel is bent: 127.5 is half of 255, and 0.5 squared is 0.25, which gives
    // 63.75. In bytes, 128 gives about 64.25 and so 64.
    curves.GetCurve(1).SetCurveCode(2.0);
    const VhVector low = VhColorRangeMin(VhColorTypeRGB, VhColorEncodingNominal);
    const VhVector high = VhColorRangeMax(VhColorTypeRGB, VhColorEncodingNominal);
    VhLinkGenericTrafo link;
    link.LinkTrafos(&curves, nullptr, nullptr, low, high, low, high, 0, nullptr);
    const VhVector out = link.Apply(VhVector(3, VhColorTypeRGB, 64.0, 127.5, 255.0));
    EXPECT_NEAR(out.GetValue(0), 64.0, 0.1);
    EXPECT_NEAR(out.GetValue(1), 63.75, 0.1);
    EXPECT_NEAR(out.GetValue(2), 255.0, 0.1);
    const uint8_t pixel[3] = {64, 128, 255};
    uint8_t result[3] = {};
    link.ApplyBuffer8(1, pixel, result, 0, 0);
    EXPECT_NEAR(result[0], 64, 1);
    EXPECT_NEAR(result[1], 64, 1);
    EXPECT_EQ(result[2], 255);
}

// Fails with the given error at its n-th evaluation.
class FailingTrafo : public VhDefaultColorTrafo
{
public:
    FailingTrafo(int32_t code, int32_t after)
        : VhDefaultColorTrafo(VhColorTypeRGB, VhColorTypeLab), m_Code(code), m_After(after)
    {
    }
    VhVector Apply(const VhVector& in) override
    {
        // With a limit of 100 the first 100 calls convert normally, and call 101 and each later
        // one throw.
        if (++m_Calls > m_After) throw VhError(m_Code, "part failed here", "FailingTrafo", 1);
        return VhDefaultColorTrafo::Apply(in);
    }

private:
    int32_t m_Code;
    int32_t m_After;
    int32_t m_Calls = 0;
};

// The code and the text must both reach the caller unchanged, so a build may not replace the error
// of a part by one of its own. This holds for a cancellation as for a real failure.
TEST(VhLinkGenericTrafoTest, AFailingPartKeepsItsOwnError)
{
    for (int32_t code : {int32_t(VhCancel), int32_t(VhFormatErr)})
    {
        SCOPED_TRACE(code);
        // A 17-point RGB grid has 4913 nodes, so 100 successful calls cannot finish the build.
        FailingTrafo part(code, 100);
        VhLinkGenericTrafo link;
        const VhError error = VhErrorOf([&] { link.LinkTrafo(&part, 0, nullptr); });
        EXPECT_EQ(error.GetCode(), code);
        EXPECT_STREQ(error.GetText(), "part failed here");
        // The link builds again once the part works.
        VhDefaultColorTrafo good(VhColorTypeRGB, VhColorTypeLab);
        link.LinkTrafo(&good, 0, nullptr);
        EXPECT_NEAR(link.Apply(VhVector(3, VhColorTypeRGB, 255.0, 255.0, 255.0)).GetValue(0), 100.0,
                    0.01);
    }
}

// Curves through an RGB to Lab conversion: a link of it has input and output curves.
VhObjectPtr<VhTrafo> CurvedChain(VhColorLinearization* input, VhColorLinearization* output)
{
    // The list adopts the curves and the pointer adopts the list. Callers hand over freshly
    // created curves and must not release them.
    return VhObjectPtr<VhTrafo>(new VhTrafoList(input,
                                                new VhDefaultColorTrafo(VhColorTypeRGB,
                                                                        VhColorTypeLab),
                                                output, nullptr, nullptr, nullptr, true),
                                true);
}

VhObjectPtr<VhTrafo> GoodCurvedChain()
{
    // Nine points fit the 17-point grid of quality 0, so these curves become the link's input
    // stage instead of being sampled into the grid.
    return CurvedChain(GridCurves(VhColorTypeRGB, "9", 2.2), GridCurves(VhColorTypeLab, "", 0.8));
}

// Calls make once per chain, so no two chains share a part. Parts with state, such as the plain
// call counter of FailingCurves, depend on that when several workers run.
std::vector<VhObjectPtr<VhTrafo>> Chains(int32_t count,
                                         const std::function<VhObjectPtr<VhTrafo>()>& make)
{
    std::vector<VhObjectPtr<VhTrafo>> chains;
    for (int32_t i = 0; i < count; ++i)
        chains.push_back(make());
    return chains;
}

// Built over the workers, the input and output stages side by side, a link has every table of
// the link of one chain.
TEST(VhLinkGenericTrafoTest, ADividedLinkHasTheTablesOfOneChain)
{
    VhLinkGenericTrafo alone, divided;
    // The temporary pointer lives until the end of the full expression, which keeps the chain
    // alive for the whole build.
    alone.LinkTrafo(GoodCurvedChain().Get(), 0, nullptr);
    divided.LinkTrafoSplit(Chains(4, GoodCurvedChain), 0, nullptr);
    const VhLinkGeneric& a = alone.GetEngine();
    const VhLinkGeneric& d = divided.GetEngine();
    // The comparisons below read both links with sizes taken from one of them, so equal node
    // counts come first.
    ASSERT_EQ(d.GetNodeCount(), a.GetNodeCount());
    // Without these two checks, equal tables could merely mean that neither link uses its curves.
    EXPECT_TRUE(d.GetInputCurvesOn());
    EXPECT_TRUE(d.GetOutputCurvesOn());
    const auto same = [](const auto* x, const auto* y, size_t n)
    { return std::equal(x, x + n, y); };
    constexpr size_t length = VhLinkGeneric::CurveLength;
    EXPECT_TRUE(same(d.GetInputCurves(), a.GetInputCurves(), 3 * length));
    // The 8-bit input table has one entry per byte value, 256 per channel. The 8-bit output table
    // is as long as the full output curve.
    EXPECT_TRUE(same(d.GetInputTable8(), a.GetInputTable8(), 3 * 256));
    EXPECT_TRUE(same(d.GetOutputCurves(), a.GetOutputCurves(), 3 * length));
    EXPECT_TRUE(same(d.GetOutputTable8(), a.GetOutputTable8(), 3 * length));
    EXPECT_TRUE(same(d.GetGrid(), a.GetGrid(), size_t(a.GetNodeCount()) * 3));
    for (const VhVector& rgb : {VhVector(3, VhColorTypeRGB, 30.0, 128.0, 250.0),
                                VhVector(3, VhColorTypeRGB, 255.0, 0.0, 64.0)})
        EXPECT_EQ(divided.Apply(rgb).GetValue(0), alone.Apply(rgb).GetValue(0));
}

// Channel curves that fail with the given error once their sampled curves are made, in the
// link's own tables.
class FailingCurves : public VhColorLinearization
{
public:
    FailingCurves(VhColorType type, int32_t code) : VhColorLinearization(type), m_Code(code) {}
    VhVector ApplyForward(const VhVector& in) override
    {
        // Three channels take FittedSamples calls each while the curves are sampled. Those calls
        // and 100 more succeed, so the error comes up later in the build.
        if (++m_Calls > 3 * VhCurveLinearization::FittedSamples + 100)
            throw VhError(m_Code, "curve failed here", "FailingCurves", 1);
        return VhColorLinearization::ApplyForward(in);
    }

private:
    int32_t m_Code;
    int32_t m_Calls = 0;
};

// When both stages fail, they throw the same code and text. The expectation then does not depend
// on which stage fails first.
TEST(VhLinkGenericTrafoTest, AFailingStageOfADividedLinkKeepsItsOwnError)
{
    struct Row
    {
        const char* name;
        bool input;
        bool output;
    };
    const Row rows[] = {
        {"input curves fail", true, false},
        {"output curves fail", false, true},
        {"both fail at once", true, true},
    };
    for (const Row& row : rows)
        for (int32_t code : {int32_t(VhCancel), int32_t(VhFormatErr)})
        {
            SCOPED_TRACE(row.name);
            SCOPED_TRACE(code);
            // Runs once for each of the four chains, so every chain has failing curves with a
            // counter that starts at zero.
            const auto failing = [&]
            {
                return CurvedChain(row.input ? new FailingCurves(VhColorTypeRGB, code)
                                             : GridCurves(VhColorTypeRGB, "9", 2.2),
                                   row.output ? new FailingCurves(VhColorTypeLab, code)
                                              : GridCurves(VhColorTypeLab, "", 0.8));
            };
            VhLinkGenericTrafo link;
            const VhError error =
                VhErrorOf([&] { link.LinkTrafoSplit(Chains(4, failing), 0, nullptr); });
            EXPECT_EQ(error.GetCode(), code);
            EXPECT_STREQ(error.GetText(), "curve failed here");
            // The link builds again from working chains.
            link.LinkTrafoSplit(Chains(4, GoodCurvedChain), 0, nullptr);
            EXPECT_TRUE(link.GetEngine().GetInputCurvesOn());
            EXPECT_TRUE(link.GetEngine().GetOutputCurvesOn());
        }
}

TEST(VhLinkGenericTrafoTest, NodesPrecisionsAndLearning)
{
    VhObjectPtr<VhLinkGenericTrafo> link(MakeLink(VhColorTypeRGB, VhColorTypeLab, 0), true);
    EXPECT_EQ(VhErrorCodeOf([&] { link->Apply(VhVector(4)); }), VhDimMismatch);

    const VhVector value(3, VhColorTypeLab, 55.5, -20.25, 33.0);
    // The changed node stays in the link for the rest of the test. That does no harm, as the later
    // checks compare the link only with itself.
    link->SetNodeValue(100, value);
    const VhVector node = link->GetNodeValue(100);
    EXPECT_EQ(node.GetType(), VhColorTypeLab);
    for (int32_t c = 0; c < 3; ++c)
        EXPECT_NEAR(node.GetValue(c), value.GetValue(c), 256.0 / 65535);

    // 8-bit in, 16-bit out: on the destination's 16-bit scale.
    const VhVector x(3, VhColorTypeRGB, 51.0, 102.0, 204.0);
    link->SetPrecision(VhLinkGenericTrafo::Precision8To16);
    const VhVector mixed = link->Apply(x);
    link->SetPrecision(VhLinkGenericTrafo::Precision16);
    const VhVector full = link->Apply(x);
    link->SetPrecision(VhLinkGenericTrafo::Precision8);
    const VhVector bytes = link->Apply(x);
    EXPECT_LT(mixed.Distance(full), 0.01);
    EXPECT_LT(bytes.Distance(full), 1.0);
    // Back to 16 bits, because byte rounding alone could exceed the limit of 0.1 after learning.
    link->SetPrecision(VhLinkGenericTrafo::Precision16);

    // A sample learnt moves the link's result at that input to the target, up to the 256-sample
    // copies of the curves it learns through.
    const VhVector sample(3, VhColorTypeRGB, 90.0, 160.0, 40.0);
    // The target lies about 5.4 from the present result, the length of (4, -3, 2), so a link that
    // learnt nothing would miss the limit clearly.
    const VhVector target =
        VhAddVectors(link->Apply(sample), VhVector(3, VhColorTypeLab, 4.0, -3.0, 2.0));
    link->Learn(VhMatrix(sample), VhMatrix(target), 0);
    EXPECT_LT(link->Apply(sample).Distance(target), 0.1);
}

TEST(VhLinkGenericTrafoTest, MatrixGivesEveryColumnAsApplyDoes)
{
    struct Row
    {
        const char* name;
        VhColorType src;
        VhColorType dst;
        int32_t precision;
    };
    const Row rows[] = {
        {"cmyk-lab 16", VhColorTypeCMYK, VhColorTypeLab, VhLinkGenericTrafo::Precision16},
        {"cmyk-lab 8 to 16", VhColorTypeCMYK, VhColorTypeLab, VhLinkGenericTrafo::Precision8To16},
        {"lab-cmyk 8", VhColorTypeLab, VhColorTypeCMYK, VhLinkGenericTrafo::Precision8},
        {"rgb-lab 16", VhColorTypeRGB, VhColorTypeLab, VhLinkGenericTrafo::Precision16},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhObjectPtr<VhLinkGenericTrafo> link(MakeLink(row.src, row.dst, 0), true);
        link->SetPrecision(row.precision);
        std::mt19937 random(17);
        // An odd count, so the engine's vector lanes end on a part-filled group.
        VhMatrix in(VhColorTypeChannels(row.src), 5001, row.src);
        for (int32_t i = 0; i < in.GetCols(); ++i)
            in.SetColumn(i, RandomColor(row.src, random));
        const VhMatrix out = link->ApplyMatrix(in);
        ASSERT_EQ(out.GetCols(), in.GetCols());
        ASSERT_EQ(out.GetRows(), link->GetDstDim(in.GetRows()));
        EXPECT_EQ(out.GetType(), row.dst);
        int32_t differing = 0;
        // Differences are counted and checked once, so a broken path gives one failure per row and
        // not thousands. The comparison has no tolerance: the matrix path must return the very
        // values of Apply at the same precision.
        for (int32_t i = 0; i < in.GetCols(); ++i)
            differing += VhVectorsDiffer(out.GetColumn(i), link->Apply(in.GetColumn(i)));
        EXPECT_EQ(differing, 0);
    }
    VhObjectPtr<VhLinkGenericTrafo> link(MakeLink(VhColorTypeRGB, VhColorTypeLab, 0), true);
    EXPECT_EQ(VhErrorCodeOf([&] { link->ApplyMatrix(VhMatrix(4, 3, VhColorTypeCMYK)); }),
              VhDimMismatch);
    // A matrix without columns is valid input and gives a result without columns, unlike the wrong
    // row count above.
    EXPECT_EQ(link->ApplyMatrix(VhMatrix(3, 0, VhColorTypeRGB)).GetCols(), 0);
}

// The build encodes Lab on its 16-bit ICC range, node access decodes on the nominal one.
TEST(VhLinkGenericTrafoTest, NodeValuesAreOnTheNominalRange)
{
    VhDefaultColorTrafo middle(VhColorTypeRGB, VhColorTypeLab);
    VhLinkGenericTrafo link;
    link.LinkTrafo(&middle, 5, nullptr);
    const VhVector min16 = VhColorRangeMin(VhColorTypeLab, VhColorEncodingICC16);
    const VhVector max16 = VhColorRangeMax(VhColorTypeLab, VhColorEncodingICC16);
    const VhVector min = VhColorRangeMin(VhColorTypeLab, VhColorEncodingNominal);
    const VhVector max = VhColorRangeMax(VhColorTypeLab, VhColorEncodingNominal);
    // Five points per axis make 125 nodes. Nodes 0, 31, 62 and 124 have the same index on all
    // three axes (31 = 25 + 5 + 1), so they are grays from black to white and do not depend on
    // which axis runs fastest.
    for (int32_t node : {0, 31, 62, 124})
    {
        SCOPED_TRACE("node " + std::to_string(node));
        const VhVector expected = middle.Apply(link.GetNodePosition(node));
        const VhVector value = link.GetNodeValue(node);
        for (int32_t c = 0; c < 3; ++c)
        {
            // Repeats what a value goes through: its position within the 16-bit ICC range, then
            // the same position within the nominal range. Comparing with the converter's result
            // directly would ignore the difference between the two ranges.
            const double t = (expected.GetValue(c) - min16.GetValue(c)) /
                             (max16.GetValue(c) - min16.GetValue(c));
            const double decoded = min.GetValue(c) + t * (max.GetValue(c) - min.GetValue(c));
            EXPECT_NEAR(value.GetValue(c), decoded, (max.GetValue(c) - min.GetValue(c)) / 65535);
        }
    }
}
} // namespace
