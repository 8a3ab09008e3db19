/*
 * Checks the helpers for colour spaces, dictionary entries, resources and page trees, and the text
 * search in a stream, on values built in memory. The fixture holds one document, new for each
 * test, and its helpers hang arrays, dictionaries and ICC streams on it. Failures are caught by
 * VhErrorOf, when the text matters, or by VhErrorCodeOf, when the code is enough. Several tests
 * check a well-formed structure first and then link it into a loop, so the order of their steps
 * matters.
 */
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

PDFObj PDFToolsName(const char* text)
{
    return PDFObj::NewName(VhTestKey(text));
}

// Documents own every value the tests make, so nothing is left to free by hand.
class PDFToolsTest : public testing::Test
{
protected:
    PDFObj Array(std::initializer_list<PDFObj> items)
    {
        // The item count is passed as the size. Array and Dict make their containers with the same
        // flag, and the tests call Fetch on what they look up before comparing or changing it.
        const PDFObj array = m_Doc->NewArray(true, int32_t(items.size()));
        for (const PDFObj& item : items)
            array.ArrayAppend(item);
        return array;
    }
    PDFObj Dict(std::initializer_list<std::pair<const char*, PDFObj>> entries)
    {
        const PDFObj dict = m_Doc->NewDict(true);
        for (const auto& [key, value] : entries)
            dict.DictSet(VhTestKey(key), value, true);
        return dict;
    }
    PDFObj Profile(std::initializer_list<std::pair<const char*, PDFObj>> entries)
    {
        // The dictionary is filled before the stream is made from it; GetStreamDict gives access
        // to it afterwards, which the loop test uses to add an Alternate.
        const PDFObj dict = PDFObj::NewDict();
        for (const auto& [key, value] : entries)
            dict.DictSet(VhTestKey(key), value, true);
        // The three bytes are no real ICC profile, so the answers expected for these spaces must
        // come from the dictionary entries N and Alternate.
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
        // Values per colour, not those of the base space: Indexed expects 1 although its base
        // DeviceRGB has 3, because a pixel is one index. DeviceN expects the number of its names,
        // so Orange and Green make 2.
        int32_t components;
        // Expected as 0 for Pattern, Indexed, CalRGB, CalGray and the two-component ICC space,
        // which match none of the named types.
        int32_t type;
    };
    // Serves as the alternate space of the Separation and DeviceN rows; its four components must
    // not show in their counts.
    const PDFObj cmyk = PDFToolsName("DeviceCMYK");
    // Two rows fix a choice. Four DeviceN names give VhColorTypeCMYK, not the NCLR type that two
    // or six names get. For ICCBased an Alternate decides the type while N still decides the
    // count: N 4 with DeviceRGB expects 4 components but VhColorTypeRGB, and N 4 alone expects
    // VhColorTypeCMYK.
    const Case cases[] = {
        {"gray", PDFToolsName("DeviceGray"), 1, VhColorTypeGray},
        {"rgb", PDFToolsName("DeviceRGB"), 3, VhColorTypeRGB},
        {"cmyk", PDFToolsName("DeviceCMYK"), 4, VhColorTypeCMYK},
        {"pattern", PDFToolsName("Pattern"), 1, 0},
        {"one-element array", Array({PDFToolsName("DeviceRGB")}), 3, VhColorTypeRGB},
        {"lab", Array({PDFToolsName("Lab"), Dict({})}), 3, VhColorTypeLab},
        {"cal rgb", Array({PDFToolsName("CalRGB"), Dict({})}), 3, 0},
        {"cal gray", Array({PDFToolsName("CalGray"), Dict({})}), 1, 0},
        {"indexed",
         Array({PDFToolsName("Indexed"), PDFToolsName("DeviceRGB"), PDFObj::NewInt(255)}), 1, 0},
        {"pattern array", Array({PDFToolsName("Pattern"), PDFToolsName("DeviceRGB")}), 1, 0},
        {"separation", Array({PDFToolsName("Separation"), PDFToolsName("Spot"), cmyk}), 1,
         VhColorTypeNCLR(1)},
        {"devicen of two",
         Array({PDFToolsName("DeviceN"), Array({PDFToolsName("Orange"), PDFToolsName("Green")}),
                cmyk}),
         2, VhColorTypeNCLR(2)},
        {"devicen of four",
         Array({PDFToolsName("DeviceN"),
                Array({PDFToolsName("A"), PDFToolsName("B"), PDFToolsName("C"), PDFToolsName("D")}),
                cmyk}),
         4, VhColorTypeCMYK},
        {"devicen of six",
         Array({PDFToolsName("DeviceN"),
                Array({PDFToolsName("A"), PDFToolsName("B"), PDFToolsName("C"), PDFToolsName("D"),
                       PDFToolsName("E"), PDFToolsName("F")}),
                cmyk}),
         6, VhColorTypeNCLR(6)},
        {"icc N 4", Array({PDFToolsName("ICCBased"), Profile({{"N", PDFObj::NewInt(4)}})}), 4,
         VhColorTypeCMYK},
        {"icc with alternate",
         Array({PDFToolsName("ICCBased"),
                Profile({{"N", PDFObj::NewInt(4)}, {"Alternate", PDFToolsName("DeviceRGB")}})}),
         4, VhColorTypeRGB},
        {"icc N 2", Array({PDFToolsName("ICCBased"), Profile({{"N", PDFObj::NewInt(2)}})}), 2, 0},
    };
    for (const Case& row : cases)
    {
        // The trace names the row in a failure message; EXPECT lets the remaining rows run.
        SCOPED_TRACE(row.name);
        EXPECT_EQ(PDFColorSpaceComponents(row.space), row.components);
        EXPECT_EQ(PDFColorSpaceType(row.space, 0), row.type);
    }
}

TEST_F(PDFToolsTest, ColourSpacesThatCannotBeTold)
{
    // CalRGB is only complete as an array with its dictionary, which gave 3 above. As a bare name
    // its component count raises an error, while its type is simply 0.
    const VhError bare = VhErrorOf([] { PDFColorSpaceComponents(PDFToolsName("CalRGB")); });
    EXPECT_EQ(bare.GetCode(), VhPDFErr);
    EXPECT_STREQ(bare.GetText(), "VhUndefProc");
    EXPECT_EQ(PDFColorSpaceType(PDFToolsName("CalRGB"), 0), 0);
    EXPECT_EQ(VhErrorCodeOf(
                  [&] {
                      PDFColorSpaceComponents(Array({PDFToolsName("Unknown"), Dict({})}));
                  }),
              VhPDFErr);
    // An integer is neither a name nor an array that starts with one, so there is no family to
    // return.
    EXPECT_EQ(VhErrorCodeOf([&] { PDFColorSpaceFamily(PDFObj::NewInt(3)); }), VhPDFErr);
    // An Alternate that leads back to its own colour space.
    const PDFObj profile = Profile({{"N", PDFObj::NewInt(3)}});
    // The space has to exist before its profile can refer to it, so the loop is closed in a second
    // step.
    const PDFObj space = Array({PDFToolsName("ICCBased"), profile});
    profile.GetStreamDict().DictSet(VhTestKey("Alternate"), space, false);
    // The type follows Alternate and arrives at the same space again; it must end with an error
    // instead of recursing without end. The family comes from the first array element, so it can
    // still be told.
    const VhError loop = VhErrorOf([&] { PDFColorSpaceType(space, 0); });
    EXPECT_STREQ(loop.GetText(), "Invalid colorspace");
    EXPECT_STREQ(PDFColorSpaceFamily(space), VhTestKey("ICCBased"));
    EXPECT_TRUE(PDFDeviceColorSpace(VhColorTypeCMYK).IsName(VhTestKey("DeviceCMYK")));
    EXPECT_TRUE(PDFDeviceColorSpace(VhColorTypeGray).IsName(VhTestKey("DeviceGray")));
    EXPECT_TRUE(PDFDeviceColorSpace(VhColorTypeRGB).IsName(VhTestKey("DeviceRGB")));
    // There is no device space for Lab; the answer is a null object, not an error.
    EXPECT_TRUE(PDFDeviceColorSpace(VhColorTypeLab).IsNull());
}

TEST_F(PDFToolsTest, EntriesWithAbbreviationsAndRequiredTypes)
{
    // Mixes the short keys of inline images with a full one, so that both ways of finding an entry
    // are used.
    const PDFObj inlineImage = Dict({{"W", PDFObj::NewInt(8)}, {"Height", PDFObj::NewInt(2)},
                                     {"F", PDFToolsName("AHx")}, {"BPC", PDFObj::Null()}});
    EXPECT_EQ(PDFDictLookupAbbrev(inlineImage, VhTestKey("Width"), true).GetInt(), 8);
    // With the flag off only the full key counts, and the dictionary has W but no Width.
    EXPECT_TRUE(PDFDictLookupAbbrev(inlineImage, VhTestKey("Width"), false).IsNull());
    EXPECT_EQ(PDFDictLookupAbbrev(inlineImage, VhTestKey("Height"), true).GetInt(), 2);
    // Only the key is translated, from Filter to F; the value AHx comes back as stored, not as its
    // long filter name.
    EXPECT_TRUE(
        PDFDictLookupAbbrev(inlineImage, VhTestKey("Filter"), true).IsName(VhTestKey("AHx")));
    EXPECT_TRUE(PDFDictLookupAbbrev(inlineImage, VhTestKey("Length"), true).IsNull());

    // This lookup takes the key as given, so it asks for W itself.
    EXPECT_EQ(PDFRequireEntry(inlineImage, VhTestKey("W"), PDFObjInt).GetInt(), 8);
    const VhError wrong =
        VhErrorOf([&] { PDFRequireEntry(inlineImage, VhTestKey("W"), PDFObjName); });
    EXPECT_EQ(wrong.GetCode(), VhPDFErr);
    EXPECT_STREQ(wrong.GetText(), "Entry \"W\" has type int - expected: name");
    // A missing entry and a null one share one message, which differs from that for a wrong type.
    EXPECT_STREQ(
        VhErrorOf([&] { PDFRequireEntry(inlineImage, VhTestKey("Size"), PDFObjInt); }).GetText(),
        "Entry \"Size\" not found or null - expected: int");
}

TEST_F(PDFToolsTest, ResourcesAreInheritedAndMadeOnRequest)
{
    const PDFObj fonts = Dict({{"F1", PDFToolsName("Helvetica")}});
    const PDFObj root =
        Dict({{"Type", PDFToolsName("Pages")}, {"Resources", Dict({{"Font", fonts}})}});
    // Has no Resources of its own, so a lookup must climb through Parent to the root.
    const PDFObj page = Dict({{"Type", PDFToolsName("Page")}, {"Parent", root}});
    root.DictSet(VhTestKey("Kids"), Array({page}), true);
    // IsSame asks for the identical object; an equal copy would not do, since changes have to
    // reach the shared dictionary.
    EXPECT_TRUE(PDFGetResourceCategory(page, VhTestKey("Font"), false).IsSame(fonts.Fetch()));
    // Must come before the call with true, which adds the category and would make this lookup
    // succeed.
    EXPECT_TRUE(PDFGetResourceCategory(page, VhTestKey("XObject"), false).IsNull());
    const PDFObj made = PDFGetResourceCategory(page, VhTestKey("XObject"), true);
    EXPECT_EQ(made.GetType(), PDFObjDict);
    // The new category goes into the inherited Resources at the root, so other pages below that
    // root see it too.
    EXPECT_TRUE(root.DictLookup(VhTestKey("Resources"))
                    .Fetch()
                    .DictLookup(VhTestKey("XObject"))
                    .Fetch()
                    .IsSame(made));

    const PDFObj lonely = Dict({{"Type", PDFToolsName("Page")}});
    EXPECT_TRUE(PDFGetResourceCategory(lonely, VhTestKey("Font"), false).IsNull());
    // With neither Resources nor Parent, both levels are made on the page itself: Resources first,
    // then Font inside it.
    const PDFObj created = PDFGetResourceCategory(lonely, VhTestKey("Font"), true);
    EXPECT_TRUE(lonely.DictLookup(VhTestKey("Resources"))
                    .Fetch()
                    .DictLookup(VhTestKey("Font"))
                    .Fetch()
                    .IsSame(created));
}

TEST_F(PDFToolsTest, PagesInDocumentOrderAndTreesThatComeBack)
{
    const PDFObj root = Dict({{"Type", PDFToolsName("Pages")}});
    const PDFObj middle = Dict({{"Type", PDFToolsName("Pages")}, {"Parent", root}});
    const PDFObj pages[] = {Dict({{"Type", PDFToolsName("Page")}}),
                            Dict({{"Type", PDFToolsName("Page")}}),
                            Dict({{"Type", PDFToolsName("Page")}})};
    // The tree reads root: page 0, middle, Other; and middle: page 1, the integer 7, page 2.
    // Walking depth first gives pages 0, 1, 2, and the integer and the dictionary of another type
    // are passed over.
    middle.DictSet(VhTestKey("Kids"), Array({pages[1], PDFObj::NewInt(7), pages[2]}), true);
    root.DictSet(VhTestKey("Kids"),
                 Array({pages[0], middle, Dict({{"Type", PDFToolsName("Other")}})}), true);
    m_Doc->SetRoot(Dict({{"Type", PDFToolsName("Catalog")}, {"Pages", root}}));
    VhRefArray<PDFObj> found;
    PDFGetDocumentPages(m_Doc.Get(), found);
    // ASSERT, because GetAt below needs three elements.
    ASSERT_EQ(found.GetCount(), 3);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_TRUE(found.GetAt(i).IsSame(pages[i]));
    EXPECT_EQ(VhErrorCodeOf([&] { PDFGetDocumentPages(nullptr, found); }), VhArgErr);

    // A kid that is its own ancestor, and a parent chain that loops.
    middle.DictLookup(VhTestKey("Kids")).Fetch().ArrayAppend(root);
    VhRefArray<PDFObj> again;
    const VhError loop = VhErrorOf([&] { PDFCollectPages(root, again); });
    EXPECT_EQ(loop.GetCode(), VhPDFErr);
    EXPECT_STREQ(loop.GetText(), "Page tree refers back to a node");
    // Now middle and root are each other's parent. Climbing from page 1 finds no Resources and
    // would go round for ever, so the lookup has to notice the loop and fail instead of returning
    // null.
    root.DictSet(VhTestKey("Parent"), middle, false);
    pages[1].DictSet(VhTestKey("Parent"), middle, false);
    EXPECT_EQ(VhErrorCodeOf([&] { PDFGetResourceCategory(pages[1], VhTestKey("Font"), false); }),
              VhPDFErr);
}

TEST_F(PDFToolsTest, DeepPageTreesStop)
{
    PDFObj node = Dict({{"Type", PDFToolsName("Page")}});
    // Wraps the page from the inside out in 300 Pages nodes. No node repeats, so the check for
    // loops cannot stop the walk; only a limit on depth can.
    for (int i = 0; i < 300; ++i)
        node = Dict({{"Type", PDFToolsName("Pages")}, {"Kids", Array({node})}});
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
    // In the near miss, "endstrea" matches eight characters and then meets an "e" instead of "m".
    // That "e" already begins the real match, so the search must try it again as a first character
    // and not skip it.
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
        // As large as the whole data, so the read takes all that is left; got tells how much that
        // was. Where the text is missing, the position left behind is not checked.
        std::string rest(row.data.size(), '\0');
        uint32_t got = 0;
        stream.Read(rest.data(), uint32_t(rest.size()), &got);
        if (row.found) { EXPECT_EQ(rest.substr(0, got), row.rest); }
    }
}
