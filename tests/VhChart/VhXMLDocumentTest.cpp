/*
 * Builds, prints, searches and loads XML through a document class that wraps tinyxml2. The
 * document keeps a current element: GetRootElement sets it, and a search with a null start goes
 * from there, so the order of calls matters in these tests. Text goes in by Parse or LoadFile and
 * comes out by ToString or SaveFile. A text that cannot be parsed shows as a null root, while a
 * file that does not open raises an error.
 */
#include "VhXMLDocument.h"

#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

TEST(VhXMLDocument, BuildsAndPrintsWithFourBlanks)
{
    VhXMLDocument document;
    document.AddDeclaration("1.0", "UTF-8", "");
    tinyxml2::XMLElement* root = document.CreateRoot("chart");
    document.SetAttribute("kind", "test", root);
    document.AddTextElement("name", "Grün & <Blau>", root);
    document.SetAttribute("ignored", "x", nullptr);
    EXPECT_STREQ(document.ToString().CStr(),
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<chart kind=\"test\">\n"
                 "    <name>Grün &amp; &lt;Blau&gt;</name>\n</chart>\n");
    EXPECT_STREQ(document.GetRootName().CStr(), "chart");

    // A copy is deep: changing the copy leaves the source document as it was.
    VhXMLDocument copy(document);
    // A copy starts without a current element, so the null start finds nothing although name is in
    // the copied tree; GetRootElement has to come first.
    EXPECT_EQ(copy.FindElement(nullptr, "name", false), nullptr);
    tinyxml2::XMLElement* copyRoot = copy.GetRootElement();
    ASSERT_NE(copyRoot, nullptr);
    copy.AddElement("extra", copyRoot);
    EXPECT_EQ(std::string(document.ToString().CStr()).find("extra"), std::string::npos);
    EXPECT_NE(std::string(copy.ToString().CStr()).find("    <extra/>"), std::string::npos);

    // An element made without a parent is not in the document; the caller frees it.
    tinyxml2::XMLElement* loose = document.AddTextElement("loose", "x", nullptr);
    EXPECT_EQ(std::string(document.ToString().CStr()).find("loose"), std::string::npos);
    // tinyxml2 nodes live in the pools of the document that made them, so the element goes back
    // through that document and not through delete.
    loose->GetDocument()->DeleteNode(loose);
}

TEST(VhXMLDocument, FindsElementsFromTheCurrentOne)
{
    VhXMLDocument document;
    document.Parse("<r><a x=\"1\"><b/><c/></a><t><!-- note --><b/><c/></t><u>text<b/></u></r>");
    EXPECT_EQ(document.FindElement(nullptr, "a", false), nullptr);
    tinyxml2::XMLElement* root = document.GetRootElement();
    ASSERT_NE(root, nullptr);
    tinyxml2::XMLElement* a = document.FindElement(nullptr, "a", false);
    ASSERT_NE(a, nullptr);
    // Not only the first child: the first child element of that name, after text or comments too.
    struct Row
    {
        const char* name;
        const char* found;
    };
    // The search looks at direct children, so b, one level deeper, is not found. With false it
    // also leaves the current element alone: had finding a moved it, the row for t would fail.
    const Row rows[] = {{"a", "a"}, {"t", "t"}, {"u", "u"}, {"b", nullptr}, {"", nullptr}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        tinyxml2::XMLElement* element = document.FindElement(nullptr, row.name, false);
        if (row.found)
        {
            ASSERT_NE(element, nullptr);
            EXPECT_STREQ(element->Name(), row.found);
        }
        else
        {
            EXPECT_EQ(element, nullptr);
        }
    }
    VhXMLDocument commented;
    commented.Parse("<r><!-- note -->text<s/><s n=\"2\"/></r>");
    commented.GetRootElement();
    tinyxml2::XMLElement* s = commented.FindElement(nullptr, "s", false);
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(VhXMLDocument::GetAttribute(s, "n").CStr(), "");
    EXPECT_STREQ(VhXMLDocument::GetAttribute(a, "x").CStr(), "1");
    EXPECT_STREQ(VhXMLDocument::GetAttribute(a, "missing").CStr(), "");
    // With true the search goes on to the siblings after a, here t, instead of to its children.
    EXPECT_STREQ(document.FindElement(a, "", true)->Name(), "t");
    EXPECT_STREQ(document.FindElement(root, "u", false)->Name(), "u");
    EXPECT_STREQ(VhXMLDocument::FirstChildElement(a)->Name(), "b");
    EXPECT_EQ(VhXMLDocument::FirstChildElement(nullptr), nullptr);

    VhRefArray<tinyxml2::XMLElement*> list;
    // The first child decides: t begins with a comment and u with text, and both give 0 although
    // elements follow. Siblings are counted with the start itself, so a, t and u make 3.
    EXPECT_EQ(document.ListChildElements("a", list), 2);
    EXPECT_STREQ(list.GetAt(1)->Name(), "c");
    EXPECT_EQ(document.ListChildElements("t", list), 0);
    EXPECT_EQ(document.ListChildElements("u", list), 0);
    EXPECT_EQ(document.ListChildElements("none", list), 0);
    EXPECT_EQ(VhXMLDocument::ListSiblingElements(a, list), 3);
    EXPECT_EQ(VhXMLDocument::ListSiblingElements(nullptr, list), 0);
}

TEST(VhXMLDocument, BrokenTextsLeaveNoElements)
{
    // The text with just a declaration breaks no syntax rule inside it but holds no element, so
    // its root is null as well.
    const char* texts[] = {"", "<a><b></a>", "<?xml version=\"1.0\"?>", "not xml", "<a"};
    for (const char* text : texts)
    {
        SCOPED_TRACE(text);
        VhXMLDocument document;
        document.Parse(text);
        EXPECT_EQ(document.GetRootElement(), nullptr);
    }
}

TEST(VhXMLDocument, LatinOneTextsAndUtf8Paths)
{
    VhXMLDocument latin;
    // The byte fc is not valid UTF-8 here, so the text has to be read as Latin-1 and ü stored as
    // two UTF-8 bytes.
    latin.Parse(VhString("<r n=\"Gr\xfcn\"/>"));
    ASSERT_NE(latin.GetRootElement(), nullptr);
    EXPECT_STREQ(VhXMLDocument::GetAttribute(latin.GetRootElement(), "n").CStr(), "Grün");

    const std::filesystem::path file = VhTestFolder() / "Müller Farben.xml";
    latin.SaveFile(VhString(file.c_str()));
    VhXMLDocument back;
    back.LoadFile(VhString(file.c_str()));
    ASSERT_NE(back.GetRootElement(), nullptr);
    EXPECT_STREQ(VhXMLDocument::GetAttribute(back.GetRootElement(), "n").CStr(), "Grün");
}

// A file that cannot be opened is reported as such, with its path, not as a document without
// elements: the chart reader would otherwise call a missing file an invalid one.
TEST(VhXMLDocument, AMissingFileIsAnError)
{
    const std::filesystem::path missing = VhTestFolder() / "missing.xml";
    VhXMLDocument document;
    // Content from before the failed load gives the last check its meaning: the old root must be
    // gone too.
    document.Parse("<earlier/>");
    const VhError error = VhErrorOf([&] { document.LoadFile(VhString(missing.c_str())); });
    EXPECT_EQ(error.GetCode(), VhFileNotOpen);
    EXPECT_NE(std::string(error.GetText()).find("missing.xml"), std::string::npos)
        << error.GetText();
    EXPECT_EQ(document.GetRootElement(), nullptr);
}
