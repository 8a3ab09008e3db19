/*
 * Holds the colour type functions to an independently written table of signatures, classes,
 * channel counts, bounds and scales. NamedTypes builds that table, and Expected and ExpectedMax
 * turn a row into the bound for one channel and encoding. The remaining tests cover what a table
 * of names can't: the generated device and norm families with up to 1295 channels, lookups from
 * free text, channel labels, unknown values and the relations between types. Signatures are four
 * characters packed into 32 bits, first character highest, and Sig builds them from a string for
 * comparison.
 */
#include "VhColors.h"

#include "VhError.h"
#include "VhString.h"
#include "VhTestSupport.h"
#include "VhVector.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace
{
// Reads exactly four characters, so shorter signatures must be padded with blanks, as in "CMY "; a
// shorter literal would be read past its end.
VhColorType Sig(const char* s)
{
    return VhMakeColorType(s[0], s[1], s[2], s[3]);
}

constexpr uint32_t kCIE = 0x43494520;
constexpr uint32_t kDCS = 0x44435320;
constexpr uint32_t kOTHR = 0x4F544852;
// Just the upper two bytes are set. Members of the norm family share them and carry their channel
// count as two characters in the lower half.
constexpr uint32_t kNorm = 0x6E6D0000;

// One named colour type: value and class as hex, channel bounds (one pair for all channels when
// the type has more than four), nominal scale.
struct TypeRow
{
    std::string name;
    uint32_t value;
    uint32_t colorClass;
    int32_t channels;
    std::vector<double> low;
    std::vector<double> high;
    // The scale can't be computed from the bounds: 256 is the span of a and b in Lab, yet Lcs has
    // 256 as well with a span of 300.
    double scale;
};

// Yields 59 rows: 19 written out, 15 nCLR, 5 more, 15 norm types and a last 5. A type added here
// changes the count that the table test asserts.
std::vector<TypeRow> NamedTypes()
{
    std::vector<TypeRow> rows = {
        {"CIESpace", 0x43494520, kCIE, 0, {}, {}, 100},
        {"DevSpace", 0x44435320, kDCS, 0, {}, {}, 100},
        {"NormSpace", 0x6E6D0000, kNorm, 0, {}, {}, 1},
        {"OtherSpace", 0x4F544852, kOTHR, 0, {}, {}, 100},
        {"Remission", 0x7265666C, kCIE, 36, {0}, {2}, 2},
        {"Emission", 0x656D6973, kCIE, 36, {0}, {2000}, 2000},
        {"Transmission", 0x7472616E, kCIE, 36, {0}, {2}, 2},
        {"Kelvin", 0x6B656C76, kCIE, 1, {1000}, {30000}, 30000},
        {"LabX", 0x4C616258, kCIE, 4, {0, -128, -128, 0}, {100, 128, 128, 100}, 256},
        {"XYZ", 0x58595A20, kCIE, 3, {0, 0, 0}, {200, 200, 200}, 200},
        {"Lab", 0x4C616220, kCIE, 3, {0, -128, -128}, {100, 128, 128}, 256},
        {"Luv", 0x4C757620, kCIE, 3, {0, -128, -128}, {100, 128, 128}, 256},
        {"Yxy", 0x59787920, kCIE, 3, {0, 0, 0}, {200, 1, 1}, 200},
        {"RGB", 0x52474220, kDCS, 3, {0, 0, 0}, {255, 255, 255}, 255},
        {"GRAY", 0x47524159, kDCS, 1, {0}, {100}, 100},
        {"HSV", 0x48535620, kDCS, 3, {0, 0, 0}, {360, 100, 100}, 360},
        {"HLS", 0x484C5320, kDCS, 3, {0, 0, 0}, {360, 100, 100}, 360},
        {"CMYK", 0x434D594B, kDCS, 4, {0, 0, 0, 0}, {100, 100, 100, 100}, 100},
        {"CMY", 0x434D5920, kDCS, 3, {0, 0, 0}, {100, 100, 100}, 100},
    };
    // The digits start at 1, hence the n - 1 below; 10 to 15 are the letters A to F.
    const char digits[] = "123456789ABCDEF";
    for (int32_t n = 1; n <= 15; ++n)
    {
        const std::string sig = std::string(1, digits[n - 1]) + "CLR";
        // For n = 1 the character code 0x31 goes to the top byte and the result is 0x31434C52,
        // "1CLR". The single bound pair in the row then serves all n channels.
        const uint32_t value = (static_cast<uint32_t>(digits[n - 1]) << 24) | 0x434C52u;
        rows.push_back({sig, value, kDCS, n, {0}, {100}, 100});
    }
    rows.push_back({"LCh", 0x4C436820, kCIE, 3, {0, 0, 0}, {100, 255, 360}, 360});
    rows.push_back({"LCh-uv", 0x4C436875, kCIE, 3, {0, 0, 0}, {100, 255, 360}, 360});
    rows.push_back({"JCh", 0x4A436820, kCIE, 3, {0, 0, 0}, {100, 255, 360}, 360});
    rows.push_back({"Jab", 0x4A616220, kCIE, 3, {0, -128, -128}, {100, 128, 128}, 256});
    rows.push_back({"Yu'v'", 0x59757620, kCIE, 3, {0, 0, 0}, {200, 1, 1}, 200});
    for (int32_t n = 1; n <= 15; ++n)
    {
        // For n = 10 this is "nm0A" with value 0x6E6D3041. Fifteen is the last count this loop
        // reaches; larger ones are left to the round-trip test.
        const std::string sig = std::string("nm0") + digits[n - 1];
        rows.push_back(
            {sig, 0x6E6D3000u | static_cast<uint32_t>(digits[n - 1]), kNorm, n, {0}, {1}, 1});
    }
    rows.push_back({"CMYK-Density", 0x44454E53, kOTHR, 4, {0}, {10}, 10});
    rows.push_back({"XYZN", 0x58595A4E, kCIE, 3, {0}, {1}, 1});
    rows.push_back({"Lcs", 0x4C637320, kCIE, 3, {0, -150, -150}, {100, 150, 150}, 256});
    rows.push_back({"Lcsh", 0x4C637368, kCIE, 3, {0, 0, 0}, {100, 255, 360}, 360});
    rows.push_back({"Density", 0x64656E73, kCIE, 36, {0}, {10}, 10});
    return rows;
}

double Expected(const std::vector<double>& bounds, int32_t channel)
{
    // One stored bound stands for every channel. The list must not be empty, which holds because
    // rows without bounds have zero channels and the callers' loops never ask for one.
    return bounds.size() == 1 ? bounds[0] : bounds[static_cast<size_t>(channel)];
}

// The encodings change only the a/b maxima of Lab, Luv, Jab, LabX and every XYZ maximum.
double ExpectedMax(const TypeRow& row, int32_t channel, int32_t encoding)
{
    const double nominal = Expected(row.high, channel);
    if (encoding == 0) return nominal;
    const bool ab =
        (row.name == "Lab" || row.name == "Luv" || row.name == "Jab" || row.name == "LabX") &&
        (channel == 1 || channel == 2);
    // The largest code falls one step short of the nominal 128: 255 - 128 = 127 with 8 bits, and
    // 65535 / 256 - 128 = 127.99609375 with 16.
    if (ab) return encoding == 1 ? 127.0 : 127.99609375;
    // The same effect on a range of 200: 200 * 255 / 256 = 199.21875 with 8 bits, and 200 * 65535
    // / 65536 = 199.9969482421875 with 16.
    if (row.name == "XYZ") return encoding == 1 ? 199.21875 : 199.9969482421875;
    return nominal;
}
} // namespace

TEST(VhColorsTest, EveryNamedTypeMatchesTheTable)
{
    const std::vector<TypeRow> rows = NamedTypes();
    ASSERT_EQ(rows.size(), 59u); // 63 lookup entries less the four repeats
    for (const TypeRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        const VhColorType type = static_cast<VhColorType>(row.value);
        // Name and value must map to each other in both directions, so a table name also has to be
        // the exact display name, including its case.
        EXPECT_EQ(static_cast<uint32_t>(VhColorTypeFromName(VhString(row.name.c_str()))),
                  row.value);
        EXPECT_EQ(VhTestStr(VhColorTypeName(type)), row.name);
        EXPECT_EQ(static_cast<uint32_t>(VhColorTypeClass(type)), row.colorClass);
        EXPECT_EQ(VhColorTypeChannels(type), row.channels);
        EXPECT_EQ(VhColorTypeScale(type), row.scale);
        EXPECT_TRUE(VhIsKnownColorType(type));
        // Encoding 0 is the nominal range, 1 the 8-bit and 2 the 16-bit ICC one.
        for (int32_t encoding = 0; encoding <= 2; ++encoding)
        {
            const VhVector low = VhColorRangeMin(type, encoding);
            const VhVector high = VhColorRangeMax(type, encoding);
            // The sizes are asserted before the loop because it indexes both vectors up to the
            // row's channel count.
            ASSERT_EQ(low.GetSize(), row.channels);
            ASSERT_EQ(high.GetSize(), row.channels);
            EXPECT_EQ(low.GetType(), type);
            EXPECT_EQ(high.GetType(), type);
            for (int32_t c = 0; c < row.channels; ++c)
            {
                // Minima are the same in all three encodings. Exact comparison is possible since
                // every bound in the table has a finite binary form.
                EXPECT_EQ(low[c], Expected(row.low, c)) << "encoding " << encoding;
                EXPECT_EQ(high[c], ExpectedMax(row, c, encoding))
                    << "encoding " << encoding << " channel " << c;
            }
        }
        // The per-channel functions must agree with the range vectors above: plain, ICC8 and ICC16
        // correspond to encodings 0, 1 and 2.
        for (int32_t c = 0; c < row.channels; ++c)
        {
            EXPECT_EQ(VhColorChannelMin(type, c), Expected(row.low, c));
            EXPECT_EQ(VhColorChannelMax(type, c), ExpectedMax(row, c, 0));
            EXPECT_EQ(VhColorChannelMaxICC8(type, c), ExpectedMax(row, c, 1));
            EXPECT_EQ(VhColorChannelMaxICC16(type, c), ExpectedMax(row, c, 2));
        }
    }
}

TEST(VhColorsTest, RepeatedEntriesNeverWinALookup)
{
    EXPECT_EQ(VhColorTypeFromName("Kelvin"), Sig("kelv"));
    EXPECT_EQ(VhColorTypeFromName("emission"), Sig("emis"));
    EXPECT_EQ(VhColorTypeFromName("Remission"), Sig("refl"));
    EXPECT_EQ(VhColorTypeFromName("TRANSMISSION"), Sig("tran"));
    // "Density" is also the tail of "CMYK-Density", but the bare word must find the 36-channel
    // type and not the four-channel one.
    EXPECT_EQ(VhColorTypeFromName("Density"), Sig("dens"));
}

TEST(VhColorsTest, NamedConstantsAreTheSignatures)
{
    EXPECT_EQ(VhColorTypeXYZ, 0x58595A20);
    EXPECT_EQ(VhColorTypeLab, 0x4C616220);
    EXPECT_EQ(VhColorClassNorm, 0x6E6D0000);
    EXPECT_EQ(VhColorTypeNCLR(1), Sig("1CLR"));
    EXPECT_EQ(VhColorTypeNCLR(15), Sig("FCLR"));
    EXPECT_EQ(VhColorTypeGray, Sig("GRAY"));
    EXPECT_EQ(VhColorTypeDens, Sig("dens"));
}

TEST(VhColorsTest, GeneratedFamiliesRoundTripTheirChannelCount)
{
    // 1295 is 35 * 36 + 35, the largest count that two base-36 digits can hold. Assertions end the
    // test at the first bad count, which keeps one mistake from being reported over a thousand
    // times.
    for (int32_t n = 0; n <= 1295; ++n)
    {
        SCOPED_TRACE(n);
        const VhColorType device = VhDeviceColorType(n);
        const VhColorType norm = VhNormColorType(n);
        ASSERT_EQ(VhColorTypeChannels(device), n);
        ASSERT_EQ(VhColorTypeChannels(norm), n);
        ASSERT_TRUE(VhIsNormColorType(norm));
        ASSERT_EQ(VhColorTypeClass(norm), static_cast<VhColorType>(kNorm));
        ASSERT_EQ(VhColorTypeScale(norm), 1.0);
        ASSERT_EQ(VhNormColorTypeOf(device), norm);
        // Below 16 a device type may be a named one such as GRAY or CMYK, so the family checks
        // start where the "mc" signatures do.
        if (n >= 16)
        {
            ASSERT_EQ(static_cast<uint32_t>(device) >> 16, 0x6D63u);
            ASSERT_TRUE(VhIsDeviceColorType(device));
            ASSERT_TRUE(VhIsNColorType(device));
            ASSERT_TRUE(VhIsInkColorType(device));
            ASSERT_EQ(VhColorTypeScale(device), 100.0);
            ASSERT_EQ(VhColorChannelMax(device, n - 1), 100.0);
        }
        // With no channels there is no last channel, and n - 1 would be -1.
        if (n >= 1)
        {
            ASSERT_EQ(VhColorChannelMax(norm, n - 1), 1.0);
        }
    }
}

TEST(VhColorsTest, SignatureMakers)
{
    struct Row
    {
        const char* name;
        VhColorType got;
        const char* expected;
    };
    // Counts from 16 on are written in base 36: 16 is "0G" and 36 is "10". The makers differ for
    // small counts: for 4, device and multichannel give CMYK but n-colour gives 4CLR; for 3, just
    // device gives CMY.
    const Row rows[] = {
        {"device 1", VhDeviceColorType(1), "GRAY"},
        {"device 2", VhDeviceColorType(2), "2CLR"},
        {"device 3", VhDeviceColorType(3), "CMY "},
        {"device 4", VhDeviceColorType(4), "CMYK"},
        {"device 5", VhDeviceColorType(5), "5CLR"},
        {"device 15", VhDeviceColorType(15), "FCLR"},
        {"device 16", VhDeviceColorType(16), "mc0G"},
        {"device 36", VhDeviceColorType(36), "mc10"},
        {"device 1295", VhDeviceColorType(1295), "mcZZ"},
        {"multichannel 1", VhMultichannelColorType(1), "1CLR"},
        {"multichannel 3", VhMultichannelColorType(3), "3CLR"},
        {"multichannel 4", VhMultichannelColorType(4), "CMYK"},
        {"multichannel 7", VhMultichannelColorType(7), "7CLR"},
        {"n-colour 3", VhNColorType(3), "3CLR"},
        {"n-colour 4", VhNColorType(4), "4CLR"},
        {"n-colour 12", VhNColorType(12), "CCLR"},
        {"norm 0", VhNormColorType(0), "nm00"},
        {"norm 3", VhNormColorType(3), "nm03"},
        {"norm 1295", VhNormColorType(1295), "nmZZ"},
        {"norm of CMYK", VhNormColorTypeOf(VhColorTypeCMYK), "nm04"},
        {"norm of refl", VhNormColorTypeOf(Sig("refl")), "nm10"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.got, Sig(row.expected));
    }
    // Zero is a valid count that gives type 0, no error. The norm family differs, with "nm00" as a
    // real signature.
    EXPECT_EQ(VhDeviceColorType(0), 0);
    EXPECT_EQ(VhMultichannelColorType(0), 0);
    EXPECT_EQ(VhNColorType(0), 0);
}

TEST(VhColorsTest, CountsOutsideTheFamiliesAreDimMismatch)
{
    const std::function<VhColorType(int32_t)> makers[] = {
        VhDeviceColorType, VhMultichannelColorType, VhNColorType, VhNormColorType};
    for (const auto& maker : makers)
    {
        // 1296 is the first count past "ZZ"; the two extremes make sure that no arithmetic on the
        // count overflows before the check.
        for (int32_t n : {1296, -1, INT32_MIN, INT32_MAX})
        {
            SCOPED_TRACE(n);
            EXPECT_EQ(VhErrorCodeOf([&] { maker(n); }), VhDimMismatch);
        }
    }
}

TEST(VhColorsTest, FamilyChannelCountsFollowTheDigitRule)
{
    struct Row
    {
        const char* sig;
        int32_t channels;
    };
    // D(c) is c - 48 up to code 64 and c - 55 above; results outside 0..1295 read as 0.
    const Row rows[] = {{"mc0G", 16}, {"nmZZ", 1295}, {"mc00", 0}, {"nm0a", 42},
                        {"mc!!", 0},  {"nm~~", 0},    {"mc1/", 35}};
    // The range applies to the total, not to each digit: in "mc1/" the slash counts as -1, so 1 *
    // 36 - 1 = 35 is accepted. Lower case isn't folded here: 'a' is 97 - 55 = 42. "mc!!" gives
    // -555 and "nm~~" 2627, so both read as 0.
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.sig);
        EXPECT_EQ(VhColorTypeChannels(Sig(row.sig)), row.channels);
    }
    // The bare class has zero bytes for digits, which the same rule turns into -48 * 36 - 48, far
    // below the range.
    EXPECT_EQ(VhColorTypeChannels(static_cast<VhColorType>(kNorm)), 0);
}

TEST(VhColorsTest, UnknownValuesAreHarmless)
{
    const VhColorType values[] = {0, 1, Sig("ABCD"), static_cast<VhColorType>(0xFFFFFFFFu),
                                  static_cast<VhColorType>(0x80000000u)};
    for (VhColorType t : values)
    {
        SCOPED_TRACE(t);
        EXPECT_EQ(VhColorTypeClass(t), 0);
        EXPECT_EQ(VhColorTypeChannels(t), 0);
        EXPECT_FALSE(VhIsKnownColorType(t));
        // Unknown types answer single-channel queries with 0 to 100 and scale 100, yet their range
        // vectors are empty. Callers can't take a usable maximum as proof that the channel exists.
        EXPECT_EQ(VhColorChannelMin(t, 0), 0.0);
        EXPECT_EQ(VhColorChannelMax(t, 0), 100.0);
        EXPECT_EQ(VhColorTypeScale(t), 100.0);
        EXPECT_EQ(VhColorRangeMax(t, 2).GetSize(), 0);
    }
}

TEST(VhColorsTest, DisplayNamesOfOtherValues)
{
    struct Row
    {
        VhColorType type;
        const char* name;
    };
    // Blanks, control characters and bytes above 0x7E are dropped from the signature; if nothing
    // remains the name is "None". Value 0 has its own name, so the two cases stay distinct.
    const Row rows[] = {
        {0, "NoSpace"},
        {VhMakeColorType('\1', ' ', '\t', '\x1F'), "None"},
        {VhMakeColorType('m', 'c', '0', 'G'), "mc0G"},
        {VhMakeColorType('A', ' ', 'B', '\x7F'), "AB"},
        {VhMakeColorType('\xC3', 'x', ' ', 'y'), "xy"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(VhTestStr(VhColorTypeName(row.type)), row.name);
    }
}

TEST(VhColorsTest, NameLookup)
{
    struct Row
    {
        const char* text;
        VhColorType expected;
    };
    // A name counts when it stands as a whole word, in any case and at any place in the text.
    // White space ends a word but a comma does not, so "RGB,10,20,30" finds nothing, and "LabX 50
    // 0 0 0" is not mistaken for Lab.
    const Row rows[] = {
        {"lab", VhColorTypeLab},
        {"Lab 50 0 0", VhColorTypeLab},
        {"LabX 50 0 0 0", VhColorTypeLabX},
        {"Remission", Sig("refl")},
        {"Kelvin", Sig("kelv")},
        {"xyzn", VhColorTypeXYZN},
        {"RGB,10,20,30", 0},
        {"", 0},
        {"the\tCMYK\r\n", VhColorTypeCMYK},
        {"  lch-uv", VhColorTypeLChu},
        {"XLab", 0},
        {"Lab5", 0},
        // Only the first occurrence of a name counts.
        {"Labs Lab", 0},
        {"NormSpace", VhColorClassNorm},
        {"nm0f", Sig("nm0F")},
        {"yu'v' 1 2 3", Sig("Yuv ")},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(VhColorTypeFromName(row.text), row.expected);
    }
}

TEST(VhColorsTest, ChannelNames)
{
    struct Row
    {
        VhColorType type;
        int32_t channel;
        int32_t style;
        const char* name;
    };
    // Style 0 joins type and channel names. For generic inks styles 0 and 2 count from 1 but style
    // 1 from 0, so channel 5 of 6CLR is "6CLR_6", "MCH_6" or "MCH_5". Spectral labels carry the
    // wavelength, 380 + 10 * channel: channel 18 is 560. Some types, such as CMYK-Density, keep
    // the long form in style 1 too.
    const Row rows[] = {
        {VhColorTypeLab, 1, 0, "Lab_a"},
        {VhColorTypeLab, 0, 1, "L"},
        {VhColorTypeLab, 2, 2, "B"},
        {VhColorTypeRGB, 2, 1, "Blue"},
        {VhColorTypeRGB, 0, 2, "R"},
        {VhColorTypeRGB, 1, 0, "RGB_G"},
        {VhColorTypeCMYK, 3, 0, "CMYK_K"},
        {VhColorTypeCMYK, 3, 1, "Black"},
        {VhColorTypeCMY, 0, 2, "Cyan"},
        {VhColorTypeDENS, 0, 0, "CMYK-Density_C"},
        {VhColorTypeDENS, 0, 1, "CMYK-Density_C"},
        {Sig("6CLR"), 5, 0, "6CLR_6"},
        {Sig("6CLR"), 5, 1, "MCH_5"},
        {Sig("6CLR"), 5, 2, "MCH_6"},
        {Sig("3CLR"), 0, 0, "3CLR_1"},
        {Sig("mc0G"), 15, 1, "MCH_15"},
        {Sig("mc0G"), 15, 0, "mc0G_16"},
        {Sig("refl"), 2, 0, "SPECTRAL_NM_400"},
        {Sig("refl"), 35, 1, "SPECTRAL_NM_730"},
        {Sig("emis"), 0, 0, "E_380"},
        {Sig("tran"), 1, 0, "T_390"},
        {Sig("dens"), 18, 2, "Density_560"},
        {VhColorTypeGray, 0, 0, "GRAY"},
        {VhColorTypeGray, 0, 1, "Gray"},
        {VhColorTypeLuv, 0, 2, "Luv_L"},
        {VhColorTypeXYZ, 1, 1, "Y"},
        {VhColorTypeXYZ, 1, 0, "XYZ_Y"},
        {VhColorTypeLChu, 2, 0, "LCh-uv_h"},
        {Sig("kelv"), 0, 0, "Kelvin"},
        {Sig("nm0A"), 9, 0, "nm0A_10"},
        {VhColorTypeLabX, 3, 0, "LabX_X"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(VhTestStr(VhColorChannelName(row.type, row.channel, row.style)), row.name);
    }
    // A channel outside the type, or a type without channels, gives an empty name and no error,
    // unlike a bad encoding.
    EXPECT_EQ(VhTestStr(VhColorChannelName(VhColorTypeLab, 3, 0)), "");
    EXPECT_EQ(VhTestStr(VhColorChannelName(VhColorTypeLab, -1, 1)), "");
    EXPECT_EQ(VhTestStr(VhColorChannelName(0, 0, 0)), "");
}

TEST(VhColorsTest, EncodingOutsideTheThreeIsArgErr)
{
    for (int32_t encoding : {-1, 3, 100})
    {
        SCOPED_TRACE(encoding);
        EXPECT_EQ(VhErrorCodeOf([&] { VhColorRangeMin(VhColorTypeLab, encoding); }), VhArgErr);
        EXPECT_EQ(VhErrorCodeOf([&] { VhColorRangeMax(VhColorTypeLab, encoding); }), VhArgErr);
    }
    // Encoding 1 shortens a and b but leaves L at its full 100, since that maximum is reached
    // exactly.
    const VhVector lab8 = VhColorRangeMax(VhColorTypeLab, 1);
    EXPECT_EQ(lab8[0], 100.0);
    EXPECT_EQ(lab8[1], 127.0);
    EXPECT_EQ(lab8[2], 127.0);
    EXPECT_EQ(VhColorRangeMax(VhColorTypeXYZ, 2)[2], 199.9969482421875);
    // The two vector functions take no encoding and return the nominal bounds.
    EXPECT_EQ(VhColorMinVector(VhColorTypeLab)[1], -128.0);
    EXPECT_EQ(VhColorMaxVector(VhColorTypeLCh)[1], 255.0);
}

TEST(VhColorsTest, PolarAndCartesianPairs)
{
    struct Row
    {
        VhColorType type;
        VhColorType polar;
        VhColorType cartesian;
    };
    // The second argument comes back when a type has no partner. "none" matches no type in the
    // table, so a fallback can't pass for a real answer.
    const VhColorType none = Sig("none");
    // Either member of a pair may be asked for both forms and gets itself back for its own. RGB is
    // paired with HLS, which leaves HSV without a partner.
    const Row rows[] = {
        {VhColorTypeRGB, VhColorTypeHLS, VhColorTypeRGB},
        {VhColorTypeHLS, VhColorTypeHLS, VhColorTypeRGB},
        {VhColorTypeLab, VhColorTypeLCh, VhColorTypeLab},
        {VhColorTypeLCh, VhColorTypeLCh, VhColorTypeLab},
        {VhColorTypeLuv, VhColorTypeLChu, VhColorTypeLuv},
        {VhColorTypeLChu, VhColorTypeLChu, VhColorTypeLuv},
        {VhColorTypeJab, VhColorTypeJCh, VhColorTypeJab},
        {VhColorTypeJCh, VhColorTypeJCh, VhColorTypeJab},
        {VhColorTypeLcs, VhColorTypeLcsh, VhColorTypeLcs},
        {VhColorTypeLcsh, VhColorTypeLcsh, VhColorTypeLcs},
        {VhColorTypeHSV, none, none},
        {VhColorTypeXYZ, none, none},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(VhTestStr(VhColorTypeName(row.type)));
        EXPECT_EQ(VhPolarColorType(row.type, none), row.polar);
        EXPECT_EQ(VhCartesianColorType(row.type, none), row.cartesian);
    }
}

TEST(VhColorsTest, Predicates)
{
    EXPECT_EQ(VhColorTypeClass(VhColorTypeHSV), static_cast<VhColorType>(kDCS));
    EXPECT_EQ(VhColorTypeClass(VhColorTypeHLS), static_cast<VhColorType>(kDCS));
    EXPECT_EQ(VhColorTypeClass(VhColorTypeJab), static_cast<VhColorType>(kCIE));
    EXPECT_EQ(VhColorTypeClass(VhColorTypeJCh), static_cast<VhColorType>(kCIE));
    // Case matters in signatures: DENS is the four-channel ink density of class other, while dens
    // is the 36-band one of class CIE.
    EXPECT_EQ(VhColorTypeClass(VhColorTypeDENS), static_cast<VhColorType>(kOTHR));
    EXPECT_EQ(VhColorTypeClass(Sig("dens")), static_cast<VhColorType>(kCIE));

    EXPECT_TRUE(VhIsNColorType(Sig("1CLR")));
    EXPECT_TRUE(VhIsNColorType(Sig("FCLR")));
    EXPECT_FALSE(VhIsNColorType(VhColorTypeCMYK));
    EXPECT_TRUE(VhIsInkColorType(VhColorTypeCMYK));
    EXPECT_TRUE(VhIsInkColorType(VhColorTypeGray));
    EXPECT_FALSE(VhIsInkColorType(VhColorTypeRGB));
    EXPECT_TRUE(VhIsNormColorType(VhColorClassNorm));
    // XYZN also runs from 0 to 1, but membership goes by signature family, not by range.
    EXPECT_FALSE(VhIsNormColorType(VhColorTypeXYZN));
    EXPECT_TRUE(VhIsSpectralColorType(Sig("dens")));
    EXPECT_FALSE(VhIsSpectralColorType(VhColorTypeDENS));
    EXPECT_TRUE(VhIsDensityOrSpectralColorType(VhColorTypeDENS));
    EXPECT_FALSE(VhIsDensityOrSpectralColorType(Sig("kelv")));
    EXPECT_TRUE(VhIsWhiteRelativeColorType(VhColorTypeXYZN));
    EXPECT_TRUE(VhIsWhiteRelativeColorType(VhColorTypeLcsh));
    EXPECT_FALSE(VhIsWhiteRelativeColorType(VhColorTypeXYZ));
    EXPECT_FALSE(VhIsWhiteRelativeColorType(VhColorTypeYxy));
    EXPECT_TRUE(VhIsColorTypeClass(VhColorClassOther));
    EXPECT_FALSE(VhIsColorTypeClass(VhColorTypeXYZ));
    EXPECT_FALSE(VhIsColorTypeClass(0));
    EXPECT_TRUE(VhSameColorTypeClass(VhColorTypeLab, VhColorTypeXYZ));
    EXPECT_FALSE(VhSameColorTypeClass(VhColorTypeLab, VhColorTypeRGB));

    // Type 0 matches everything here; otherwise sharing a class is enough, so Lab matches XYZ.
    EXPECT_TRUE(VhColorTypesMatch(VhColorTypeLab, 0));
    EXPECT_TRUE(VhColorTypesMatch(VhColorTypeLab, VhColorTypeXYZ));
    EXPECT_FALSE(VhColorTypesMatch(VhColorTypeLab, VhColorTypeCMYK));

    EXPECT_TRUE(VhColorTypeMatchesClass(VhColorTypeLab, VhColorClassCIE));
    EXPECT_TRUE(VhColorTypeMatchesClass(VhColorClassDevice, VhColorTypeCMYK));
    EXPECT_TRUE(VhColorTypeMatchesClass(0, VhColorTypeCMYK));
    // Stricter than VhColorTypesMatch: one side has to be the class itself or 0, and two members
    // of the same class don't match.
    EXPECT_FALSE(VhColorTypeMatchesClass(VhColorTypeLab, VhColorTypeXYZ));
    EXPECT_FALSE(VhColorTypeMatchesClass(VhColorTypeLab, VhColorClassDevice));
    EXPECT_FALSE(VhColorTypeMatchesClass(VhColorClassCIE, VhColorClassDevice));

    // Ink types with equal channel counts are interchangeable, so CMY goes with 3CLR. RGB has
    // three channels as well but isn't an ink type, and 3CLR against CMYK fails on the count.
    EXPECT_TRUE(VhColorTypesCompatible(VhColorTypeCMY, Sig("3CLR")));
    EXPECT_TRUE(VhColorTypesCompatible(Sig("4CLR"), VhColorTypeCMYK));
    EXPECT_TRUE(VhColorTypesCompatible(VhColorTypeGray, Sig("1CLR")));
    EXPECT_TRUE(VhColorTypesCompatible(VhColorTypeLab, VhColorTypeXYZ));
    EXPECT_FALSE(VhColorTypesCompatible(VhColorTypeRGB, VhColorTypeCMY));
    EXPECT_FALSE(VhColorTypesCompatible(Sig("3CLR"), VhColorTypeCMYK));
}
