/*
 * Builds PDF colour spaces and checks them as array objects: family, names, alternate space and
 * tint function, down to the bytes of that function's stream. Small ink-mixing transforms take the
 * place of real colour conversions, so expected samples can be worked out by hand, and tables of
 * rows run the same checks over different ink counts and modes. A row gets its own document,
 * because names and spaces are objects of one document. For other expected values Ghostscript runs
 * a generated PostScript program and LittleCMS supplies reference Lab colours. The ICC cases need
 * the two system profiles at the paths below.
 */
#include "PDFColorSpaces.h"

#include "PDFDoc.h"
#include "PDFTools.h"

#include "VhColorValues.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhICCProfile.h"
#include "VhICCTag.h"
#include "VhICCTagNumeric.h"
#include "VhIntern.h"
#include "VhStream.h"
#include "VhTestSupport.h"
#include "VhTrafo.h"

#include "VhPDFReportTestTools.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace
{
const char* kSRGB = "/usr/share/color/icc/sRGB.icc";
const char* kCMYK = "/usr/share/color/icc/ghostscript/default_cmyk.icc";

// Inks laid over paper: each channel's amount (0..100) moves the colour from white toward its
// solid, channel by channel; the output carries the solids' colour type.
class InkOverPaper : public VhTrafo
{
public:
    // Needs at least one solid: Apply takes the output type from the first one and picks the
    // others modulo their number.
    explicit InkOverPaper(std::vector<VhVector> solids) : m_Solids(std::move(solids)) {}

    // Channels are mixed in sequence, so a later ink covers what the earlier ones left. With
    // solids Lab(70, 40, 70) and Lab(50, -60, 0), ink 0 at 50 gives Lab(85, 20, 35), and ink 1 at
    // 100 then replaces that with its own solid.
    VhVector Apply(const VhVector& in) override
    {
        VhVector out = VhWhiteColor(m_Solids[0].GetType());
        for (int32_t c = 0; c < in.GetSize(); ++c)
        {
            const double t = in[c] / 100.0;
            // Solids are reused in turn when there are more channels than solids: four channels
            // over two solids take 0, 1, 0, 1. That lets a 17-ink row get by with one or two of
            // them.
            const VhVector& solid = m_Solids[size_t(c) % m_Solids.size()];
            for (int32_t i = 0; i < out.GetSize(); ++i)
                out[i] = out[i] * (1 - t) + solid[i] * t;
        }
        return out;
    }

private:
    std::vector<VhVector> m_Solids;
};

// Lightness falls with the first channel alone; the other channels do nothing.
class FirstInkOnly : public VhTrafo
{
public:
    // Using the first channel alone makes the sample order visible: L differs between two grid
    // points only where ink 0 differs. a and b are not set here, and the sample test counts on
    // them being 0.
    VhVector Apply(const VhVector& in) override
    {
        VhVector out(3, VhColorTypeLab);
        out[0] = 100.0 - in[0];
        return out;
    }
};

VhVector Lab(double l, double a, double b)
{
    VhVector v(3, VhColorTypeLab);
    v[0] = l;
    v[1] = a;
    v[2] = b;
    return v;
}

VhVector CMYK(double c, double m, double y, double k)
{
    VhVector v(4, VhColorTypeCMYK);
    v.SetValues(4, c, m, y, k);
    return v;
}

// Opens the stream in raw mode and reads until a call delivers no bytes. Appending by the
// delivered count keeps zero bytes, which binary samples contain, so the length of the result can
// be compared with the expected sample count.
std::string StreamText(const PDFObj& stream)
{
    VhObjectPtr<VhStream> data(stream.OpenStream(PDFStreamRaw, 0), true);
    std::string bytes;
    char buffer[4096];
    uint32_t got = 0;
    do
    {
        data->Read(buffer, sizeof buffer, &got);
        bytes.append(buffer, got);
    } while (got > 0);
    return bytes;
}

// Numbering starts at 0, so the last of 17 names is Ink16, the one the PostScript checks look for
// in the program's comment.
PDFObj Names(PDFDoc& doc, int32_t count)
{
    const PDFObj names = doc.NewArray(false, count);
    for (int32_t i = 0; i < count; ++i)
        names.ArrayAppend(
            doc.NewName(false, VhInternString(VhString::Format("Ink%d", i), false)));
    return names;
}

// One call of PDFMakeTintColorSpace and what it must yield. The names are a function instead of an
// object because a document makes them, and the test creates a new document for each row. As mode,
// a positive number is the samples per ink, 0 leaves the choice to the called function, and -2
// gives a space without a tint function.
struct TintRow
{
    const char* name;
    std::function<PDFObj(PDFDoc&)> names;
    VhColorType device;
    VhColorType target;
    std::vector<VhVector> solids;
    int32_t mode;
    // Expected: family, names element (a name, or empty for an array), function type (-1 none),
    // Size entries, sample bytes, alternate family.
    const char* family;
    const char* single;
    int32_t functionType;
    int32_t sizeEntries;
    int32_t size;
    // The grid size to the power of the ink count, times the output components at one byte each:
    // four inks with 2 samples into Lab give 2^4 * 3 = 48.
    size_t sampleBytes;
    const char* alternate;
};

// Automatic mode gives one ink three samples but 17 inks a PostScript function (type 4); even two
// samples per ink would mean 2^17 = 131072 grid points there. The type 4 rows carry 0 for Size and
// bytes, which the test does not read for them. An array holding just All becomes a Separation,
// while the single Ink0 in an array stays DeviceN.
std::vector<TintRow> TintRows()
{
    const VhVector orange = Lab(70, 40, 70);
    return {
        {"Orange, automatic", [](PDFDoc& d) { return d.NewName(false, VhTestKey("Orange")); },
         VhNColorType(1), VhColorTypeLab, {orange}, 0, "Separation", "Orange", 0, 1, 3, 9, "Lab"},
        {"Orange, two samples", [](PDFDoc& d) { return d.NewName(false, VhTestKey("Orange")); },
         VhNColorType(1), VhColorTypeLab, {orange}, 2, "Separation", "Orange", 0, 1, 2, 6, "Lab"},
        {"All", [](PDFDoc& d) { return d.ParseObject("[/All]"); }, VhNColorType(1),
         VhColorTypeCMYK, {CMYK(0, 0, 0, 100)}, 2, "Separation", "All", 0, 1, 2, 8, "DeviceCMYK"},
        {"one ink in an array", [](PDFDoc& d) { return Names(d, 1); }, VhNColorType(1),
         VhColorTypeRGB, {orange}, 2, "DeviceN", "", 0, 1, 2, 6, "DeviceRGB"},
        {"four inks", [](PDFDoc& d) { return Names(d, 4); }, VhNColorType(4), VhColorTypeLab,
         {orange, Lab(50, -60, 0)}, 2, "DeviceN", "", 0, 4, 2, 48, "Lab"},
        {"17 inks, CMYK", [](PDFDoc& d) { return Names(d, 17); }, VhDeviceColorType(17),
         VhColorTypeCMYK, {CMYK(0, 60, 100, 0), CMYK(100, 0, 0, 0)}, 0, "DeviceN", "", 4, 0, 0,
         0, "DeviceCMYK"},
        {"17 inks, Lab", [](PDFDoc& d) { return Names(d, 17); }, VhDeviceColorType(17),
         VhColorTypeLab, {orange}, 0, "DeviceN", "", 4, 0, 0, 0, "DeviceRGB"},
        {"no function for mode -2", [](PDFDoc& d) { return Names(d, 2); }, VhNColorType(2),
         VhColorTypeLab, {orange}, -2, "DeviceN", "", -1, 0, 0, 0, ""},
    };
}
} // namespace

TEST(PDFColorSpaces, TintSpaceCases)
{
    for (const TintRow& row : TintRows())
    {
        SCOPED_TRACE(row.name);
        PDFDoc doc;
        VhObjectPtr<InkOverPaper> inks(new InkOverPaper(row.solids), true);
        PDFObj out, alternate;
        // The space is delivered twice, as the return value and through out, and the alternate
        // space through a parameter of its own. The checks below compare these with each other and
        // with the array's elements.
        const PDFObj space = PDFMakeTintColorSpace(out, inks.Get(), row.device, row.target,
                                                   alternate, &doc, row.names(doc), row.mode);
        EXPECT_TRUE(space.IsRef());
        EXPECT_TRUE(out.IsSame(space));
        EXPECT_TRUE(space.ArrayGet(0).IsName(VhTestKey(row.family)));
        if (*row.single)
        {
            EXPECT_TRUE(space.ArrayGet(1).IsName(VhTestKey(row.single)));
        }
        // Without a tint function the array ends after family and names, so there is no alternate
        // at index 2 to look at and the row is done.
        if (row.functionType < 0)
        {
            EXPECT_EQ(space.ArrayCount(), 2);
            continue;
        }
        ASSERT_EQ(space.ArrayCount(), 4);
        EXPECT_STREQ(PDFColorSpaceFamily(space.ArrayGet(2)), row.alternate);
        EXPECT_STREQ(PDFColorSpaceFamily(alternate), row.alternate);
        const PDFObj function = space.ArrayGet(3);
        EXPECT_EQ(function.DictGetInt(VhTestKey("FunctionType"), -1), row.functionType);
        const int32_t n = VhColorTypeChannels(row.device);
        // Domain holds a minimum and a maximum for each ink.
        EXPECT_EQ(function.DictLookup(VhTestKey("Domain")).ArrayCount(), 2 * n);
        if (row.functionType == 0)
        {
            const PDFObj size = function.DictLookup(VhTestKey("Size"));
            ASSERT_EQ(size.ArrayCount(), row.sizeEntries);
            for (int32_t i = 0; i < row.sizeEntries; ++i)
                EXPECT_EQ(size.ArrayGet(i).GetInt(), row.size);
            EXPECT_EQ(StreamText(function).size(), row.sampleBytes);
            EXPECT_EQ(function.DictGetInt(VhTestKey("BitsPerSample"), 0), 8);
        }
        else
        {
            const std::string program = StreamText(function);
            const bool cmyk = row.target == VhColorTypeCMYK;
            // rfind with position 0 matches at the start of the text and nowhere else. The program
            // opens with a 1 for each output component, the state of bare paper, and begins with
            // channel 16 because the tint passed last lies nearest the top of the stack.
            EXPECT_EQ(program.rfind(cmyk ? "{\n1 1 1 1\n% channel 16: Ink16\n"
                                         : "{\n1 1 1\n% channel 16: Ink16\n",
                                    0),
                      0u);
            // Each "4 -1 roll" lifts the lowest of four values to the top. For CMYK, four rounds
            // turn every component from the paper still showing into ink, x to 1 - x, and end in
            // the original order. The Lab target is written as DeviceRGB, where paper is already
            // 1, so there the roll just fetches a leftover operand for pop.
            const std::string end = cmyk ? "4 -1 roll 1 exch sub\n4 -1 roll 1 exch sub\n"
                                           "4 -1 roll 1 exch sub\n4 -1 roll 1 exch sub\n}\n"
                                         : "4 -1 roll pop\n}\n";
            EXPECT_EQ(program.substr(program.size() - end.size()), end);
            EXPECT_EQ(function.DictLookup(VhTestKey("Range")).ArrayCount(), cmyk ? 8 : 6);
        }
    }
}

// Four inks at two steps each make 16 points of three bytes. Ink 0 is the lowest binary digit of
// the point number: point 5 is 0101, so inks 0 and 2 are full and L is 0, while point 4 leaves ink
// 0 empty and L at 100, stored as 255.
TEST(PDFColorSpaces, SamplesRunFirstInkFastestOverTheLabRange)
{
    PDFDoc doc;
    VhObjectPtr<FirstInkOnly> inks(new FirstInkOnly, true);
    PDFObj out, alternate;
    const PDFObj space = PDFMakeTintColorSpace(out, inks.Get(), VhNColorType(4), VhColorTypeLab,
                                               alternate, &doc, Names(doc, 4), 2);
    const std::string samples = StreamText(space.ArrayGet(3));
    ASSERT_EQ(samples.size(), 48u);
    for (int32_t point = 0; point < 16; ++point)
    {
        SCOPED_TRACE(point);
        EXPECT_EQ(uint8_t(samples[size_t(point) * 3]), point % 2 == 0 ? 255 : 0);
        // a = 0 lies 128 steps above the bottom of -128..127, hence byte 128.
        EXPECT_EQ(uint8_t(samples[size_t(point) * 3 + 1]), 128);
    }
    // Range lists minimum and maximum per component, so index 1 is the top of L and index 2 the
    // bottom of a.
    const PDFObj range = space.ArrayGet(3).DictLookup(VhTestKey("Range"));
    EXPECT_EQ(range.ArrayGet(1).GetInt(), 100);
    EXPECT_EQ(range.ArrayGet(2).GetInt(), -128);
}

TEST(PDFColorSpaces, PostScriptProgramMultipliesAbsorptionsInGhostscript)
{
    PDFDoc doc;
    const VhVector solids[] = {CMYK(100, 20, 0, 0), CMYK(0, 60, 100, 10)};
    VhObjectPtr<InkOverPaper> inks(new InkOverPaper({solids[0], solids[1]}), true);
    PDFObj out, alternate;
    const PDFObj space = PDFMakeTintColorSpace(out, inks.Get(), VhNColorType(2), VhColorTypeCMYK,
                                               alternate, &doc, Names(doc, 2), -1);
    const std::string program = StreamText(space.ArrayGet(3));
    const double tints[] = {0.5, 0.8};
    // Ghostscript runs the function on the tints and prints C M Y K.
    const std::string command = "gs -q -dNODISPLAY -dNOSAFER -c '0.5 0.8 " + program +
                                " exec 4 {=} repeat quit'";
    // The program stands between single quotes on the command line, so its text must not contain
    // one. The tints written into the command repeat those in the array above and have to be
    // changed together with them.
    const std::string printed = ToolOutput(command);
    std::vector<double> values;
    for (size_t at = 0; at < printed.size();)
    {
        const size_t end = printed.find('\n', at);
        // The last line may lack its newline; the length is then far too large and substr stops at
        // the end of the text. stod throws on a line that holds no number, so the output has to be
        // bare numbers.
        values.push_back(std::stod(printed.substr(at, end - at)));
        at = end == std::string::npos ? printed.size() : end + 1;
    }
    // For these inks the lines are K 0.08, Y 0.8, M 0.532 and C 0.5, in that order.
    ASSERT_EQ(values.size(), 4u) << printed;
    for (int32_t c = 0; c < 4; ++c)
    {
        double product = 1.0;
        for (int32_t ink = 0; ink < 2; ++ink)
            product *= 1.0 - tints[ink] * solids[ink][c] / 100.0;
        // Printed from the top of the stack: K first.
        EXPECT_NEAR(values[size_t(3 - c)], 1.0 - product, 1e-3) << c;
    }
}

// An RGB or CMYK profile becomes an ICCBased array around a stream, with the channel count as N
// and the device space of the same channels as Alternate, for readers that do not use the profile.
TEST(PDFColorSpaces, ICCSpacesFromGrayRGBAndCMYKProfiles)
{
    struct Row
    {
        const char* name;
        const char* path;
        int32_t channels;
        const char* alternate;
    };
    const Row rows[] = {{"sRGB", kSRGB, 3, "DeviceRGB"}, {"CMYK", kCMYK, 4, "DeviceCMYK"}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        PDFDoc doc;
        const PDFObj space =
            PDFMakeICCColorSpace(&doc, VhICCProfileSpec(VhFileSpec(VhString(row.path))));
        ASSERT_TRUE(space.IsRef());
        EXPECT_TRUE(space.ArrayGet(0).IsName(VhTestKey("ICCBased")));
        const PDFObj stream = space.ArrayGet(1);
        EXPECT_TRUE(stream.IsRef());
        EXPECT_EQ(stream.DictGetInt(VhTestKey("N"), 0), row.channels);
        EXPECT_TRUE(stream.DictLookup(VhTestKey("Alternate")).IsName(VhTestKey(row.alternate)));
        // A profile file goes in byte for byte.
        const std::string bytes = StreamText(stream);
        // Compared as a bool, so a mismatch does not print two binary profiles into the log.
        EXPECT_TRUE(bytes == VhReadTestFile(row.path));
        VhObjectPtr<VhBuffer> buffer(new VhBuffer(bytes.data(), uint32_t(bytes.size())), true);
        VhICCProfile written, original;
        // Reads the embedded bytes back as a profile beside the file itself, so the header and tag
        // count compared below are what a reader of the PDF would get.
        written.Read(*buffer, VhICCReadAll);
        original.ReadFile(VhFileSpec(VhString(row.path)), VhICCReadAll);
        EXPECT_EQ(written.GetHeader().colorSpace, original.GetHeader().colorSpace);
        EXPECT_EQ(written.GetHeader().deviceClass, original.GetHeader().deviceClass);
        EXPECT_EQ(written.GetTagCount(), original.GetTagCount());
    }
}

// Both rows start from the sRGB file and change header fields in memory. The link row keeps RGB
// data, so its device class alone is the reason for the null object; the Lab row has Lab as its
// data space. Neither case is expected to raise an error.
TEST(PDFColorSpaces, NoICCSpaceForLinksOrLabData)
{
    struct Row
    {
        const char* name;
        uint32_t deviceClass;
        VhColorType data;
    };
    const Row rows[] = {{"link", VhMakeColorType('l', 'i', 'n', 'k'), VhColorTypeRGB},
                        {"Lab data", VhMakeColorType('a', 'b', 's', 't'), VhColorTypeLab}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        auto* profile = new VhICCProfile;
        profile->ReadFile(VhFileSpec(VhString(kSRGB)), VhICCReadAll);
        profile->GetHeader().deviceClass = row.deviceClass;
        profile->GetHeader().colorSpace = row.data;
        PDFDoc doc;
        EXPECT_TRUE(PDFMakeICCColorSpace(&doc, VhICCProfileSpec(profile, true)).IsNull());
    }
}

// Three sources of a DeviceN space with a sampled function: CMY over an RGB profile, a
// five-channel link whose table names process inks, and a link with free ink names. The 3 at index
// 2 of Size is the number of steps for the third ink.
TEST(PDFColorSpaces, ProfileDeviceNForCMYAndProcessLinks)
{
    PDFDoc doc;
    const VhICCProfileSpec srgb{VhFileSpec(VhString(kSRGB))};
    const PDFObj cmy = PDFMakeProfileDeviceN(srgb, VhColorTypeCMY, &doc);
    ASSERT_EQ(cmy.ArrayCount(), 4);
    EXPECT_EQ(cmy.ArrayGet(1).ArrayCount(), 3);
    EXPECT_TRUE(cmy.ArrayGet(1).ArrayGet(1).IsName(VhTestKey("Magenta")));
    EXPECT_EQ(cmy.ArrayGet(3).DictLookup(VhTestKey("Size")).ArrayGet(2).GetInt(), 3);

    // Turns the sRGB profile into a device link with an output colorant table. Ink i gets Lab(50 +
    // i, 10, -10), so the solids can be told apart by L: 50, 51, 52. The count is set first,
    // because the entries are then filled by index.
    const auto linkWith = [](std::vector<const char*> names)
    {
        auto* profile = new VhICCProfile;
        profile->ReadFile(VhFileSpec(VhString(kSRGB)), VhICCReadAll);
        profile->GetHeader().deviceClass = VhMakeColorType('l', 'i', 'n', 'k');
        auto* table = new VhColorantTableTag(VhICCSigColorantTableOut);
        table->SetCount(int32_t(names.size()));
        for (size_t i = 0; i < names.size(); ++i)
        {
            table->SetName(int32_t(i), names[i]);
            table->SetPCSValue(int32_t(i), Lab(50.0 + double(i), 10, -10));
        }
        profile->AddTag(table, true);
        return VhICCProfileSpec(profile, true);
    };
    const PDFObj process = PDFMakeProfileDeviceN(
        linkWith({"Cyan", "Magenta", "Gelb", "Schwarz", "Orange"}), VhNColorType(5), &doc);
    ASSERT_EQ(process.ArrayCount(), 4);
    // Orange is last in the link's table and has to be last among the names too, since the
    // position ties a name to its tint.
    EXPECT_TRUE(process.ArrayGet(1).ArrayGet(4).IsName(VhIntern("Orange", false)));
    EXPECT_EQ(process.ArrayGet(3).DictLookup(VhTestKey("Size")).ArrayCount(), 5);

    // Other colourants mix as inks: no ink is the paper, one ink at full tone its solid.
    const PDFObj inks =
        PDFMakeProfileDeviceN(linkWith({"Orange", "Green", "Violet"}), VhNColorType(3), &doc);
    ASSERT_EQ(inks.ArrayCount(), 4);
    EXPECT_TRUE(inks.ArrayGet(1).ArrayGet(0).IsName(VhIntern("Orange", false)));
    const std::string samples = StreamText(inks.ArrayGet(3));
    ASSERT_EQ(samples.size(), 27u * 3u);
    // Undoes the sample encoding: L is spread from 0..100 over 0..255, a and b are shifted by 128.
    // The solid Lab(50, 10, -10) is stored close to 127.5, 138 and 118.
    const auto sampleLab = [&](size_t point)
    {
        const auto byte = [&](size_t i) { return double(uint8_t(samples[point * 3 + i])); };
        return Lab(byte(0) / 2.55, byte(1) - 128.0, byte(2) - 128.0);
    };
    struct InkSampleRow
    {
        const char* name;
        size_t point;
        VhVector lab;
        double tolerance;
    };
    // With three steps per ink the point number is c0 + 3 * c1 + 9 * c2, each step counted 0 to 2.
    // The first ink alone at full tone is point 2, the third alone 2 * 9 = 18.
    const InkSampleRow inkRows[] = {
        {"paper", 0, Lab(100, 0, 0), 1.0},
        {"first ink, the first coordinate fastest", 2, Lab(50, 10, -10), 1.5},
        {"third ink", 18, Lab(52, 10, -10), 1.5},
    };
    for (const InkSampleRow& row : inkRows)
    {
        SCOPED_TRACE(row.name);
        const VhVector lab = sampleLab(row.point);
        for (int32_t c = 0; c < 3; ++c)
            EXPECT_NEAR(lab[c], row.lab[c], row.tolerance) << c;
    }
    // Fewer colourants than channels is the table's index error.
    EXPECT_EQ(
        VhErrorCodeOf([&] { PDFMakeProfileDeviceN(linkWith({"Orange"}), VhNColorType(2), &doc); }),
        VhIndexError);
}

// An n-colour profile's DeviceN space samples the profile's own device-to-PCS transform: the
// ghostscript CMYK profile relabelled as four colourants of their own gives, at each full ink,
// the Lab that LittleCMS gives for that CMYK; the intent of the space keeps the paper's own
// colour, as absolute colorimetry does.
TEST(PDFColorSpaces, ProfileDeviceNSamplesTheProfilesColours)
{
    auto* profile = new VhICCProfile;
    profile->ReadFile(VhFileSpec(VhString(kCMYK)), VhICCReadAll);
    // Only the label in the header changes. The colour tables stay those of the CMYK file, which
    // makes the LittleCMS result for plain CMYK a valid reference.
    profile->GetHeader().colorSpace = VhNColorType(4);
    auto* table = new VhColorantTableTag(VhICCSigColorantTable);
    table->SetCount(4);
    const char* const names[] = {"Teal", "Rose", "Sun", "Night"};
    for (int32_t i = 0; i < 4; ++i)
    {
        table->SetName(i, names[i]);
        // All four entries are the same neutral grey, so a space that mixed the table's solids
        // instead of sampling the profile would show L 50 without colour at each full ink and
        // fail.
        table->SetPCSValue(i, Lab(50, 0, 0));
    }
    profile->AddTag(table, true);
    PDFDoc doc;
    const PDFObj space =
        PDFMakeProfileDeviceN(VhICCProfileSpec(profile, true), VhNColorType(4), &doc);
    ASSERT_EQ(space.ArrayCount(), 4);
    EXPECT_TRUE(space.ArrayGet(1).ArrayGet(3).IsName(VhIntern("Night", false)));
    EXPECT_STREQ(PDFColorSpaceFamily(space.ArrayGet(2)), "Lab");
    const PDFObj function = space.ArrayGet(3);
    ASSERT_EQ(function.DictLookup(VhTestKey("Size")).ArrayCount(), 4);
    EXPECT_EQ(function.DictLookup(VhTestKey("Size")).ArrayGet(0).GetInt(), 3);
    const std::string samples = StreamText(function);
    // Three steps for each of four inks make 3^4 = 81 points of three Lab bytes.
    ASSERT_EQ(samples.size(), 81u * 3u);

    cmsHPROFILE cmyk = cmsOpenProfileFromFile(kCMYK, "r");
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    // The _DBL formats take ink as doubles from 0 to 100 and return unscaled Lab doubles, so a
    // full ink is 100 and the result can be compared directly.
    cmsHTRANSFORM transform =
        cmsCreateTransform(cmyk, TYPE_CMYK_DBL, lab, TYPE_Lab_DBL, INTENT_ABSOLUTE_COLORIMETRIC, 0);
    ASSERT_NE(transform, nullptr);
    for (int32_t ink = 0; ink < 4; ++ink)
    {
        SCOPED_TRACE(names[ink]);
        double in[4] = {0, 0, 0, 0};
        in[ink] = 100;
        cmsCIELab expected{};
        cmsDoTransform(transform, in, &expected, 1);
        // Full tone is the last of three steps; the first colourant runs fastest.
        size_t point = 2;
        // Each faster ink multiplies the distance by its three steps, which gives points 2, 6, 18
        // and 54 for the four inks.
        for (int32_t k = 0; k < ink; ++k)
            point *= 3;
        const auto byte = [&](size_t i) { return double(uint8_t(samples[point * 3 + i])); };
        EXPECT_NEAR(byte(0) / 2.55, expected.L, 1.0);
        EXPECT_NEAR(byte(1) - 128.0, expected.a, 1.5);
        EXPECT_NEAR(byte(2) - 128.0, expected.b, 1.5);
    }
    cmsDeleteTransform(transform);
    cmsCloseProfile(lab);
    cmsCloseProfile(cmyk);
}

// Runs the checks on family, alternate and function for PDFMakeInkDeviceN, which takes ink names
// and solid colours in place of a transform. In a row, inks and solids are parallel lists: entry i
// of one belongs to entry i of the other.
TEST(PDFColorSpaces, InkSetCases)
{
    struct InkSetRow
    {
        const char* name;
        std::vector<const char*> inks;
        std::vector<VhVector> solids;
        VhColorType target;
        int32_t mode;
        // Expected: family, the single name (empty for an array), function type, Size entries
        // and their value, sample bytes, alternate family, the start of a PostScript program.
        const char* family;
        const char* single;
        int32_t functionType;
        int32_t sizeEntries;
        int32_t size;
        size_t sampleBytes;
        const char* alternate;
        // Read for type 4 rows only; the sampled rows leave it empty.
        const char* program;
    };
    const VhVector orange = Lab(70, 40, 70);
    std::vector<const char*> seventeen;
    std::vector<VhVector> seventeenLab, seventeenCMYK;
    static const char* const inkNames[] = {"I0",  "I1",  "I2",  "I3",  "I4",  "I5",
                                           "I6",  "I7",  "I8",  "I9",  "I10", "I11",
                                           "I12", "I13", "I14", "I15", "I16"};
    // Gives every ink a different solid, ending with Lab(72, -18, 10) and CMYK(80, 20, 20, 0).
    // Just the start of the resulting programs is compared, so these values do not show up in an
    // expectation.
    for (int32_t i = 0; i < 17; ++i)
    {
        seventeen.push_back(inkNames[i]);
        seventeenLab.push_back(Lab(40.0 + 2 * i, 30 - 3 * i, 10));
        seventeenCMYK.push_back(CMYK(5.0 * i, 100 - 5.0 * i, 20, 0));
    }
    // An empty VhVector stands for an ink without a solid of its own; the process inks row uses it
    // for all four. Its sample bytes are 2^4 points times four components, 64.
    const std::vector<InkSetRow> rows = {
        {"Orange, automatic",
         {"Orange"},
         {orange},
         VhColorTypeLab,
         0,
         "Separation",
         "Orange",
         0,
         1,
         3,
         9,
         "Lab",
         ""},
        {"Orange, two samples",
         {"Orange"},
         {orange},
         VhColorTypeLab,
         2,
         "Separation",
         "Orange",
         0,
         1,
         2,
         6,
         "Lab",
         ""},
        {"All",
         {"All"},
         {CMYK(0, 0, 0, 100)},
         VhColorTypeCMYK,
         2,
         "Separation",
         "All",
         0,
         1,
         2,
         8,
         "DeviceCMYK",
         ""},
        {"the process inks",
         {"Cyan", "Magenta", "Yellow", "Black"},
         {VhVector(), VhVector(), VhVector(), VhVector()},
         VhColorTypeCMYK,
         2,
         "DeviceN",
         "",
         0,
         4,
         2,
         64,
         "DeviceCMYK",
         ""},
        {"17 colourants to CMYK", seventeen, seventeenCMYK, VhColorTypeCMYK, 0, "DeviceN", "", 4, 0,
         0, 0, "DeviceCMYK", "{\n1 1 1 1\n% channel 16: I16\n"},
        {"17 colourants to Lab", seventeen, seventeenLab, VhColorTypeLab, 0, "DeviceN", "", 4, 0, 0,
         0, "DeviceRGB", "{\n1 1 1\n% channel 16: I16\n"},
    };
    for (const InkSetRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        PDFDoc doc;
        VhRefArray<VhString> names;
        VhRefArray<VhVector> solids;
        for (size_t i = 0; i < row.inks.size(); ++i)
        {
            names.Append(row.inks[i]);
            solids.Append(row.solids[i]);
        }
        const PDFObj space = PDFMakeInkDeviceN(names, solids, &doc, row.target, row.mode);
        ASSERT_TRUE(space.IsRef());
        EXPECT_TRUE(space.ArrayGet(0).IsName(VhTestKey(row.family)));
        if (*row.single)
        {
            EXPECT_TRUE(space.ArrayGet(1).IsName(VhIntern(row.single, false)));
        }
        else
        {
            EXPECT_EQ(space.ArrayGet(1).ArrayCount(), int32_t(row.inks.size()));
        }
        ASSERT_EQ(space.ArrayCount(), 4);
        EXPECT_STREQ(PDFColorSpaceFamily(space.ArrayGet(2)), row.alternate);
        const PDFObj function = space.ArrayGet(3);
        EXPECT_EQ(function.DictGetInt(VhTestKey("FunctionType"), -1), row.functionType);
        EXPECT_EQ(function.DictLookup(VhTestKey("Domain")).ArrayCount(),
                  2 * int32_t(row.inks.size()));
        if (row.functionType == 0)
        {
            const PDFObj size = function.DictLookup(VhTestKey("Size"));
            ASSERT_EQ(size.ArrayCount(), row.sizeEntries);
            for (int32_t i = 0; i < row.sizeEntries; ++i)
                EXPECT_EQ(size.ArrayGet(i).GetInt(), row.size);
            EXPECT_EQ(StreamText(function).size(), row.sampleBytes);
        }
        else
        {
            EXPECT_EQ(StreamText(function).rfind(row.program, 0), 0u);
        }
        // Renderers print process colourants on their own plates, so the samples show what an
        // empty solid became: magenta alone is the sample of the second grid point.
        if (row.inks.size() == 4 && row.solids[1].GetSize() == 0)
        {
            // A CMYK point takes four bytes, so offset 8 is point 2 counted from 0: paper, cyan,
            // then magenta alone. The explicit length 4 keeps the zero bytes, at which a plain
            // literal would end.
            EXPECT_EQ(StreamText(function).substr(8, 4), std::string("\x00\xff\x00\x00", 4));
        }
    }
    // A missing solid is an index error; an empty one takes its process ink by name, any other
    // name half black.
    VhRefArray<VhString> names;
    names.Append("Orange");
    names.Append("Green");
    VhRefArray<VhVector> solids;
    solids.Append(orange);
    PDFDoc doc;
    // Two names meet one solid, so the second ink has nothing at its index. An empty vector would
    // count as present.
    EXPECT_EQ(VhErrorCodeOf([&] { PDFMakeInkDeviceN(names, solids, &doc, VhColorTypeLab, 2); }),
              VhIndexError);
}

TEST(PDFColorSpaces, OrangeSamplesSpanPaperToSolidOnTheLabRange)
{
    PDFDoc doc;
    VhObjectPtr<InkOverPaper> inks(new InkOverPaper({Lab(70, 40, 70)}), true);
    PDFObj out, alternate;
    const PDFObj space =
        PDFMakeTintColorSpace(out, inks.Get(), VhNColorType(1), VhColorTypeLab, alternate, &doc,
                              doc.NewName(false, VhTestKey("Orange")), 2);
    const std::string samples = StreamText(space.ArrayGet(3));
    ASSERT_EQ(samples.size(), 6u);
    // Paper white L 100, a = b = 0; the solid L 70, a 40, b 70 over L 0..100, a and b -128..127.
    const double expected[6] = {255, 128, 128, 70 * 2.55, 168, 198};
    // L 70 encodes to 178.5, midway between two bytes. A tolerance of just over one half accepts
    // both 178 and 179, and the tiny extra covers rounding in the doubles.
    for (size_t i = 0; i < 6; ++i)
        EXPECT_NEAR(uint8_t(samples[i]), expected[i], 0.5 + 1e-9) << i;
}
