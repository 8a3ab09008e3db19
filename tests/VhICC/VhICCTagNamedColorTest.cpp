/*
 * Checks that named-colour tags ('ncl2') decode and encode names, Lab values and device
 * coordinates correctly. Installed colord profiles are read through both LittleCMS and the tag
 * class, then coded again and compared word by word. Tags built in memory pin down single codes
 * and name clean-up, and hand-made elements cover short, empty and oversized data. Colours are the
 * columns of the matrices, and names share the same index.
 */
#include "VhICCTagNamedColor.h"

#include "VhByteOrder.h"
#include "VhError.h"
#include "VhFileSpec.h"
#include "VhICCProfile.h"
#include "VhICCTagTestTools.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// The PCS and device words of the tag as stored (host order).
std::vector<uint16_t> Words(VhICCTag& tag, int32_t entry, int32_t m)
{
    // The data begin with 76 fixed bytes. Each entry then has a 32-byte name, three PCS words and
    // m device words, so with m = 3 the words of entry 1 start at 76 + 44 + 32 = 152. The caller
    // must pass a valid entry and the tag's own m, as neither is checked here.
    int32_t size = 0;
    const uint8_t* data = tag.GetData(&size, VhGetHostByteOrder());
    std::vector<uint16_t> words;
    const uint8_t* coordinates = data + 76 + (38 + 2 * m) * entry + 32;
    for (int32_t c = 0; c < 3 + m; ++c)
    {
        uint16_t w;
        std::memcpy(&w, coordinates + 2 * c, 2);
        words.push_back(w);
    }
    return words;
}

// The expected form of a name: quotes and blanks are trimmed at both ends and inner blanks become
// underscores, so "Deep Red" in quotes gives Deep_Red. A name of nothing but quotes and blanks
// gives an empty string.
std::string Cleaned(const std::string& name)
{
    const size_t first = name.find_first_not_of("\" ");
    if (first == std::string::npos) return std::string();
    std::string trimmed = name.substr(first, name.find_last_not_of("\" ") - first + 1);
    for (char& c : trimmed)
        if (c == ' ') c = '_';
    return trimmed;
}
} // namespace

// colord's named-colour profiles read as LittleCMS reads them: every name, and every PCS and
// device word unchanged after decoding and coding again.
TEST(VhNamedColor2TypeTag, ReadsColordProfilesLikeLittleCMS)
{
    for (const char* path :
         {"/usr/share/color/icc/colord/x11-colors.icc", "/usr/share/color/icc/colord/Crayons.icc"})
    {
        SCOPED_TRACE(path);
        cmsHPROFILE lcms = cmsOpenProfileFromFile(path, "r");
        ASSERT_NE(lcms, nullptr);
        auto* list = static_cast<cmsNAMEDCOLORLIST*>(cmsReadTag(lcms, cmsSigNamedColor2Tag));
        ASSERT_NE(list, nullptr);
        const int32_t count = int32_t(cmsNamedColorCount(list));
        ASSERT_GT(count, 0);

        VhICCProfile profile;
        profile.ReadFile(VhFileSpec(VhString(path)), 2);
        auto* tag = static_cast<VhNamedColor2TypeTag*>(
            profile.FindTag(VhICCSigNamedColor2)->CastTo("VhNamedColor2TypeTag"));
        ASSERT_NE(tag, nullptr);
        VhMatrix device, pcs;
        VhRefArray<VhString> names;
        tag->GetColors(device, pcs, names);
        ASSERT_EQ(pcs.GetCols(), count);
        ASSERT_EQ(names.GetCount(), count);
        // Without device columns the row count is not consulted and m is 0.
        const int32_t m = device.GetCols() > 0 ? device.GetRows() : 0;
        EXPECT_EQ(m, int32_t(cmsChannelsOf(cmsGetColorSpace(lcms))));

        std::vector<std::vector<uint16_t>> lcmsWords;
        for (int32_t i = 0; i < count; ++i)
        {
            char name[256], prefix[33], suffix[33];
            cmsUInt16Number pcsWords[3], colorant[cmsMAXCHANNELS];
            ASSERT_TRUE(cmsNamedColorInfo(list, cmsUInt32Number(i), name, prefix, suffix, pcsWords,
                                          colorant));
            EXPECT_EQ(std::string(names.GetAt(i).CStr()),
                      Cleaned(std::string(prefix) + name + suffix))
                << i;
            cmsCIELab lab;
            // The V2 decoding is the legacy 16-bit Lab one, in which 0xFF00 stands for L* = 100.
            cmsLabEncoded2FloatV2(&lab, pcsWords);
            EXPECT_NEAR(pcs.Get(0, i), lab.L, 1e-9) << i;
            EXPECT_NEAR(pcs.Get(1, i), lab.a, 1e-9) << i;
            EXPECT_NEAR(pcs.Get(2, i), lab.b, 1e-9) << i;
            std::vector<uint16_t> words(pcsWords, pcsWords + 3);
            words.insert(words.end(), colorant, colorant + m);
            lcmsWords.push_back(words);
        }
        // The colour list belongs to the LittleCMS profile and ends with it, so the words needed
        // below were copied into lcmsWords first.
        cmsCloseProfile(lcms);

        // Coded again, every word is the one LittleCMS read.
        tag->SetColors(device, pcs, names);
        for (int32_t i = 0; i < count; ++i)
            ASSERT_EQ(Words(*tag, i, m), lcmsWords[size_t(i)]) << i;
    }
}

TEST(VhNamedColor2TypeTag, CodesLabAndNames)
{
    VhNamedColor2TypeTag tag(VhICCSigNamedColor2);
    // One colour per column: (100, 0, 0), (50, -128, 0) and (0, 0, 127).
    VhMatrix pcs(3, 3, VhColorTypeLab);
    pcs(0, 0) = 100;
    pcs(0, 1) = 50;
    pcs(1, 1) = -128;
    pcs(2, 2) = 127;
    VhRefArray<VhString> names;
    names.Append(VhString(std::string(40, 'n').c_str()));
    names.Append(VhString("Color1"));
    names.Append(VhString("  \"Deep Red\" "));
    tag.SetColors(VhMatrix(), pcs, names);
    EXPECT_EQ(tag.GetDataSize(), 76 + 3 * 38);
    // L* = 100 is coded as 0xFF00. a* and b* are coded as (value + 128) * 256, so -128 gives 0 and
    // 127 gives 255 * 256 = 0xFF00.
    EXPECT_EQ(Words(tag, 0, 0)[0], 0xFF00);
    EXPECT_EQ(Words(tag, 1, 0)[1], 0);
    EXPECT_EQ(Words(tag, 2, 0)[2], 0xFF00);

    VhMatrix device, back;
    VhRefArray<VhString> backNames;
    tag.GetColors(device, back, backNames);
    EXPECT_EQ(device.GetCols(), 0);
    EXPECT_EQ(back.Get(0, 0), 100);
    // The 40 characters are cut to 31, which leaves room for the closing NUL in the 32-byte field.
    EXPECT_EQ(std::string(backNames.GetAt(0).CStr()), std::string(31, 'n'));
    EXPECT_STREQ(backNames.GetAt(2).CStr(), "Deep_Red");

    // In file order and back, through the writer and the reader.
    VhICCTag* read = VhTestReadTag(VhTestWriteTag(tag), VhICCSigNamedColor2);
    auto* named = static_cast<VhNamedColor2TypeTag*>(read->CastTo("VhNamedColor2TypeTag"));
    ASSERT_NE(named, nullptr);
    named->GetColors(device, back, backNames);
    EXPECT_EQ(back.Get(2, 2), pcs.Get(2, 2));
    read->Release();
}

TEST(VhNamedColor2TypeTag, EmptyEntriesAndHostileData)
{
    // Header only: no colours, and swapping leaves bytes and flag alone.
    std::vector<uint8_t> element = VhTestHex("6E636C32 00000000");
    element.resize(8 + 76, 0);
    // Sets the low byte of the big-endian count to 5, although no entry follows the 76 fixed
    // bytes.
    element[8 + 7] = 5;
    VhICCTag* tag = VhTestReadTag(element, VhICCSigNamedColor2);
    const int32_t order = tag->GetByteOrder();
    tag->SwapBytes();
    EXPECT_EQ(tag->GetByteOrder(), order);
    VhMatrix device, pcs;
    VhRefArray<VhString> names;
    static_cast<VhNamedColor2TypeTag*>(tag)->GetColors(device, pcs, names);
    EXPECT_EQ(pcs.GetCols(), 0);
    tag->Release();

    // An empty root name adds no name but keeps its colour; a count beyond the data is cut.
    element = VhTestHex("6E636C32 00000000 00000000 000000FF 00000000");
    // The count says 255, but there is room for one entry. Its L* word is 0x8000, which decodes to
    // 32768 * 100 / 65280, about 50.196.
    element.resize(8 + 76 + 38, 0);
    element[8 + 76 + 32] = 0x80;
    tag = VhTestReadTag(element, VhICCSigNamedColor2);
    static_cast<VhNamedColor2TypeTag*>(tag)->GetColors(device, pcs, names);
    ASSERT_EQ(pcs.GetCols(), 1);
    EXPECT_STREQ(names.GetAt(0).CStr(), "");
    EXPECT_NEAR(pcs.Get(0, 0), 0x8000 * 100.0 / 0xFF00, 1e-9);
    tag->Release();

    // More than 15 device coordinates is refused.
    element = VhTestHex("6E636C32 00000000 00000000 00000001 00000010");
    // The entry is complete with its 16 device words, so the refusal comes from the coordinate
    // count and not from missing data.
    element.resize(8 + 76 + 38 + 32, 0);
    tag = VhTestReadTag(element, VhICCSigNamedColor2);
    // Asks for the order the data are not in, which forces a swap and with it a look at the
    // layout.
    EXPECT_EQ(VhErrorCodeOf([&] { tag->GetData(nullptr, 1 - tag->GetByteOrder()); }),
              VhInvalidICCTag);
    EXPECT_EQ(VhErrorCodeOf([&] { static_cast<VhNamedColor2TypeTag*>(tag)->GetColors(device, pcs, names); }),
              VhInvalidICCTag);
    tag->Release();

    VhNamedColor2TypeTag named(VhICCSigNamedColor2);
    EXPECT_EQ(VhErrorCodeOf([&] { named.SetColorSpaces(VhColorTypeCMYK, VhColorTypeCMYK); }),
              VhArgErr);
    // The refused call must leave the PCS at Lab.
    EXPECT_EQ(named.GetPCSColorType(), VhColorTypeLab);
    EXPECT_EQ(VhErrorCodeOf([&] { named.SetColors(VhMatrix(16, 1, 0), VhMatrix(), {}); }),
              VhInvalidICCTag);
}
