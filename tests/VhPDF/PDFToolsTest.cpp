#include "PDFDoc.h"
#include "PDFError.h"
#include "PDFTools.h"
#include "VhBuffer.h"
#include "VhColors.h"
#include "VhIntern.h"
#include "VhObjectPtr.h"

#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace
{

const char* Key(const char* text)
{
    return VhIntern(text, true);
}

PDFObj Name(const char* text)
{
    return PDFObj::NewName(Key(text));
}

// Documents own every value the tests make, so nothing is left to free by hand.
class PDFToolsTest : public testing::Test
{
protected:
    PDFObj Array(std::initializer_list<PDFObj> items)
    {
        const PDFObj array = m_Doc->NewArray(true, int32_t(items.size()));
        for (const PDFObj& item : items)
            array.ArrayAppend(item);
        return array;
    }
    PDFObj Dict(std::initializer_list<std::pair<const char*, PDFObj>> entries)
    {
        const PDFObj dict = m_Doc->NewDict(true);
        for (const auto& [key, value] : entries)
            dict.DictSet(Key(key), value, true);
        return dict;
    }
    PDFObj Profile(std::initializer_list<std::pair<const char*, PDFObj>> entries)
    {
        const PDFObj dict = PDFObj::NewDict();
        for (const auto& [key, value] : entries)
            dict.DictSet(Key(key), value, true);
        return m_Doc->NewStream(true, new VhBuffer("icc", 3), true, 0, false, dict, false, 0, false);
    }

    VhObjectPtr<PDFDoc> m_Doc{new PDFDoc, true};
};

} // namespace

TEST_F(PDFToolsTest, ColourSpaceComponentsAndTypes)
{
    struct Case
    {
        const char* name;
        PDFObj space;
        int32_t components;
        int32_t type;
    };
    const PDFObj cmyk = Name("DeviceCMYK");
    const Case cases[] = {
        {"gray", Name("DeviceGray"), 1, VhColorTypeGray},
        {"rgb", Name("DeviceRGB"), 3, VhColorTypeRGB},
        {"cmyk", Name("DeviceCMYK"), 4, VhColorTypeCMYK},
        {"pattern", Name("Pattern"), 1, 0},
        {"one-element array", Array({Name("DeviceRGB")}), 3, VhColorTypeRGB},
        {"lab", Array({Name("Lab"), Dict({})}), 3, VhColorTypeLab},
        {"cal rgb", Array({Name("CalRGB"), Dict({})}), 3, 0},
        {"cal gray", Array({Name("CalGray"), Dict({})}), 1, 0},
        {"indexed", Array({Name("Indexed"), Name("DeviceRGB"), PDFObj::NewInt(255)}), 1, 0},
        {"pattern array", Array({Name("Pattern"), Name("DeviceRGB")}), 1, 0},
        {"separation", Array({Name("Separation"), Name("Spot"), cmyk}), 1, VhColorTypeNCLR(1)},
        {"devicen of two", Array({Name("DeviceN"), Array({Name("Orange"), Name("Green")}), cmyk}), 2,
         VhColorTypeNCLR(2)},
        {"devicen of four",
         Array({Name("DeviceN"), Array({Name("A"), Name("B"), Name("C"), Name("D")}), cmyk}), 4,
         VhColorTypeCMYK},
        {"devicen of six",
         Array({Name("DeviceN"),
                Array({Name("A"), Name("B"), Name("C"), Name("D"), Name("E"), Name("F")}), cmyk}),
         6, VhColorTypeNCLR(6)},
        {"icc N 4", Array({Name("ICCBased"), Profile({{"N", PDFObj::NewInt(4)}})}), 4, VhColorTypeCMYK},
        {"icc with alternate",
         Array({Name("ICCBased"), Profile({{"N", PDFObj::NewInt(4)}, {"Alternate", Name("DeviceRGB")}})}),
         4, VhColorTypeRGB},
        {"icc N 2", Array({Name("ICCBased"), Profile({{"N", PDFObj::NewInt(2)}})}), 2, 0},
    };
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(PDFColorSpaceComponents(row.space), row.components);
        EXPECT_EQ(PDFColorSpaceType(row.space, 0), row.type);
    }
}

TEST_F(PDFToolsTest, ColourSpacesThatCannotBeTold)
{
    const VhError bare = VhErrorOf([] { PDFColorSpaceComponents(Name("CalRGB")); });
    EXPECT_EQ(bare.GetCode(), VhPDFErr);
    EXPECT_STREQ(bare.GetText(), "VhUndefProc");
    EXPECT_EQ(PDFColorSpaceType(Name("CalRGB"), 0), 0);
    EXPECT_EQ(VhErrorCodeOf([&] { PDFColorSpaceComponents(Array({Name("Unknown"), Dict({})})); }),
              VhPDFErr);
    EXPECT_EQ(VhErrorCodeOf([&] { PDFColorSpaceFamily(PDFObj::NewInt(3)); }), VhPDFErr);
    // An Alternate that leads back to its own colour space.
    const PDFObj profile = Profile({{"N", PDFObj::NewInt(3)}});
    const PDFObj space = Array({Name("ICCBased"), profile});
    profile.GetStreamDict().DictSet(Key("Alternate"), space, false);
    const VhError loop = VhErrorOf([&] { PDFColorSpaceType(space, 0); });
    EXPECT_STREQ(loop.GetText(), "Invalid colorspace");
    EXPECT_STREQ(PDFColorSpaceFamily(space), Key("ICCBased"));
    EXPECT_TRUE(PDFDeviceColorSpace(VhColorTypeCMYK).IsName(Key("DeviceCMYK")));
    EXPECT_TRUE(PDFDeviceColorSpace(VhColorTypeGray).IsName(Key("DeviceGray")));
    EXPECT_TRUE(PDFDeviceColorSpace(VhColorTypeRGB).IsName(Key("DeviceRGB")));
    EXPECT_TRUE(PDFDeviceColorSpace(VhColorTypeLab).IsNull());
}

TEST_F(PDFToolsTest, EntriesWithAbbreviationsAndRequiredTypes)
{
    const PDFObj inlineImage = Dict({{"W", PDFObj::NewInt(8)}, {"Height", PDFObj::NewInt(2)},
                                     {"F", Name("AHx")}, {"BPC", PDFObj::Null()}});
    EXPECT_EQ(PDFDictLookupAbbrev(inlineImage, Key("Width"), true).GetInt(), 8);
    EXPECT_TRUE(PDFDictLookupAbbrev(inlineImage, Key("Width"), false).IsNull());
    EXPECT_EQ(PDFDictLookupAbbrev(inlineImage, Key("Height"), true).GetInt(), 2);
    EXPECT_TRUE(PDFDictLookupAbbrev(inlineImage, Key("Filter"), true).IsName(Key("AHx")));
    EXPECT_TRUE(PDFDictLookupAbbrev(inlineImage, Key("Length"), true).IsNull());

    EXPECT_EQ(PDFRequireEntry(inlineImage, Key("W"), PDFObjInt).GetInt(), 8);
    const VhError wrong = VhErrorOf([&] { PDFRequireEntry(inlineImage, Key("W"), PDFObjName); });
    EXPECT_EQ(wrong.GetCode(), VhPDFErr);
    EXPECT_STREQ(wrong.GetText(), "Entry \"W\" has type int - expected: name");
    EXPECT_STREQ(VhErrorOf([&] { PDFRequireEntry(inlineImage, Key("Size"), PDFObjInt); }).GetText(),
                 "Entry \"Size\" not found or null - expected: int");
}

TEST_F(PDFToolsTest, ResourcesAreInheritedAndMadeOnRequest)
{
    const PDFObj fonts = Dict({{"F1", Name("Helvetica")}});
    const PDFObj root = Dict({{"Type", Name("Pages")}, {"Resources", Dict({{"Font", fonts}})}});
    const PDFObj page = Dict({{"Type", Name("Page")}, {"Parent", root}});
    root.DictSet(Key("Kids"), Array({page}), true);
    EXPECT_TRUE(PDFGetResourceCategory(page, Key("Font"), false).IsSame(fonts.Fetch()));
    EXPECT_TRUE(PDFGetResourceCategory(page, Key("XObject"), false).IsNull());
    const PDFObj made = PDFGetResourceCategory(page, Key("XObject"), true);
    EXPECT_EQ(made.GetType(), PDFObjDict);
    EXPECT_TRUE(root.DictLookup(Key("Resources")).Fetch().DictLookup(Key("XObject")).Fetch().IsSame(made));

    const PDFObj lonely = Dict({{"Type", Name("Page")}});
    EXPECT_TRUE(PDFGetResourceCategory(lonely, Key("Font"), false).IsNull());
    const PDFObj created = PDFGetResourceCategory(lonely, Key("Font"), true);
    EXPECT_TRUE(lonely.DictLookup(Key("Resources")).Fetch().DictLookup(Key("Font")).Fetch().IsSame(created));
}

TEST_F(PDFToolsTest, PagesInDocumentOrderAndTreesThatComeBack)
{
    const PDFObj root = Dict({{"Type", Name("Pages")}});
    const PDFObj middle = Dict({{"Type", Name("Pages")}, {"Parent", root}});
    const PDFObj pages[] = {Dict({{"Type", Name("Page")}}), Dict({{"Type", Name("Page")}}),
                            Dict({{"Type", Name("Page")}})};
    middle.DictSet(Key("Kids"), Array({pages[1], PDFObj::NewInt(7), pages[2]}), true);
    root.DictSet(Key("Kids"), Array({pages[0], middle, Dict({{"Type", Name("Other")}})}), true);
    m_Doc->SetRoot(Dict({{"Type", Name("Catalog")}, {"Pages", root}}));
    VhRefArray<PDFObj> found;
    PDFGetDocumentPages(m_Doc.Get(), found);
    ASSERT_EQ(found.GetCount(), 3);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_TRUE(found.GetAt(i).IsSame(pages[i]));
    EXPECT_EQ(VhErrorCodeOf([&] { PDFGetDocumentPages(nullptr, found); }), VhArgErr);

    // A kid that is its own ancestor, and a parent chain that loops.
    middle.DictLookup(Key("Kids")).Fetch().ArrayAppend(root);
    VhRefArray<PDFObj> again;
    const VhError loop = VhErrorOf([&] { PDFCollectPages(root, again); });
    EXPECT_EQ(loop.GetCode(), VhPDFErr);
    EXPECT_STREQ(loop.GetText(), "Page tree refers back to a node");
    root.DictSet(Key("Parent"), middle, false);
    pages[1].DictSet(Key("Parent"), middle, false);
    EXPECT_EQ(VhErrorCodeOf([&] { PDFGetResourceCategory(pages[1], Key("Font"), false); }), VhPDFErr);
}

TEST_F(PDFToolsTest, DeepPageTreesStop)
{
    PDFObj node = Dict({{"Type", Name("Page")}});
    for (int i = 0; i < 300; ++i)
        node = Dict({{"Type", Name("Pages")}, {"Kids", Array({node})}});
    VhRefArray<PDFObj> found;
    EXPECT_EQ(VhErrorCodeOf([&] { PDFCollectPages(node, found); }), VhPDFErr);
}

TEST(PDFStreamFindTest, StopsJustAfterTheText)
{
    struct Case
    {
        const char* name;
        std::string data;
        bool found;
        std::string rest;
    };
    const Case cases[] = {
        {"in the middle", "ABendstreamCD", true, "CD"},
        {"at the start", "endstream", true, ""},
        {"after a near miss", "endstreaendstream\n", true, "\n"},
        {"missing", "ABendstreCD", false, ""},
        {"shorter than the text", "end", false, ""},
    };
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.name);
        VhBuffer stream(row.data.data(), uint32_t(row.data.size()));
        EXPECT_EQ(PDFStreamFind(stream, "endstream"), row.found);
        std::string rest(row.data.size(), '\0');
        uint32_t got = 0;
        stream.Read(rest.data(), uint32_t(rest.size()), &got);
        if (row.found) { EXPECT_EQ(rest.substr(0, got), row.rest); }
    }
}
