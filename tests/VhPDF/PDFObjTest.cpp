#include "PDFDoc.h"
#include "PDFError.h"
#include "PDFObj.h"

#include "VhIntern.h"

#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <type_traits>

// A value is a type word, a 64-bit payload and a document pointer, copied as plain bytes.
static_assert(sizeof(PDFObj) == 24);
static_assert(std::is_trivially_copyable_v<PDFObj>);

TEST(PDFObjTest, ErrorsCarryCode62AndTheirText)
{
    struct Row
    {
        const char* name;
        int32_t number;
        const char* text;
        const char* expected;
    };
    const Row rows[] = {
        {"password without text", 22, "", "A password is required for this PDF file."},
        {"number without text", 5, "", "PDF error 5"},
        {"text given", 9, "pdfErrInvalidObj", "pdfErrInvalidObj"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const VhError error = VhErrorOf([&] { VhThrowPDFError(row.number, row.text); });
        EXPECT_EQ(error.GetCode(), VhPDFErr);
        EXPECT_STREQ(error.GetText(), row.expected);
        EXPECT_EQ(error.GetFlags(), 2);
    }
}

TEST(PDFObjTest, TypeWordKeepsTypeAndFlags)
{
    EXPECT_EQ(PDFObj::Null().GetType(), PDFObjNull);
    EXPECT_EQ(PDFObj::NewInt(-7).GetType(), PDFObjInt);
    EXPECT_EQ(PDFObj::NewReal(1.5f).GetType(), PDFObjReal);
    EXPECT_EQ(PDFObj::NewBool(true).GetType(), PDFObjBool);
    EXPECT_TRUE(PDFObj::NewName(VhTestKey("Type")).HasSlash());
    EXPECT_FALSE(PDFObj::NewName(VhTestKey("obj"), false).HasSlash());
    EXPECT_EQ(PDFObj::NewName(VhTestKey("obj"), false).GetType(), PDFObjName);
    EXPECT_EQ(VhErrorCodeOf([] { PDFObj::NewName(nullptr); }), VhPDFErr);
    const char* names[] = {"null",   "int",  "real",  "bool",  "name",
                           "string", "dict", "array", "stream"};
    for (int32_t type = 0; type <= 8; ++type)
        EXPECT_STREQ(PDFTypeName(type), names[type]);
    EXPECT_STREQ(PDFTypeName(15), "ref");
    EXPECT_STREQ(PDFTypeName(9), "?");
    EXPECT_STREQ(PDFTypeName(-1), "?");
}

TEST(PDFObjTest, GetIntRoundsHalfUpAndRefusesWhatNoIntHolds)
{
    struct Row
    {
        const char* name;
        PDFObj value;
        int32_t expected;
        const char* error;
    };
    const Row rows[] = {
        {"2.5", PDFObj::NewReal(2.5f), 3, nullptr},
        {"-2.5", PDFObj::NewReal(-2.5f), -2, nullptr},
        {"-0.7", PDFObj::NewReal(-0.7f), 0, nullptr},
        {"integer", PDFObj::NewInt(-123456), -123456, nullptr},
        {"1e11", PDFObj::NewReal(1e11f), 0, "pdfErrExpectedNumber"},
        {"-1e11", PDFObj::NewReal(-1e11f), 0, "pdfErrExpectedNumber"},
        {"NaN", PDFObj::NewReal(std::numeric_limits<float>::quiet_NaN()), 0,
         "pdfErrExpectedNumber"},
        {"name", PDFObj::NewName(VhTestKey("Length")), 0, "pdfErrExpectedNumber"},
        {"null", PDFObj::Null(), 0, "pdfErrExpectedNumber"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        if (!row.error)
        {
            EXPECT_EQ(row.value.GetInt(), row.expected);
            continue;
        }
        const VhError error = VhErrorOf([&] { row.value.GetInt(); });
        EXPECT_EQ(error.GetCode(), VhPDFErr);
        EXPECT_STREQ(error.GetText(), row.error);
    }
}

TEST(PDFObjTest, TypedGettersRefuseOtherTypes)
{
    const PDFObj number = PDFObj::NewInt(3);
    EXPECT_DOUBLE_EQ(number.GetReal(), 3.0);
    EXPECT_DOUBLE_EQ(PDFObj::NewReal(0.25f).GetReal(), 0.25);
    EXPECT_TRUE(PDFObj::NewBool(true).GetBool());
    EXPECT_STREQ(PDFObj::NewName(VhTestKey("Catalog")).GetName(), "Catalog");
    EXPECT_STREQ(VhErrorOf([&] { number.GetBool(); }).GetText(), "pdfErrExpectedBoolean");
    EXPECT_STREQ(VhErrorOf([&] { number.GetName(); }).GetText(), "pdfErrExpectedName");
    EXPECT_STREQ(VhErrorOf([&] { number.GetObjectNumber(); }).GetText(), "pdfErrInvalidObj");
    EXPECT_STREQ(VhErrorOf([&] { number.DictCount(); }).GetText(), "expected dict, not int");
    EXPECT_STREQ(VhErrorOf([&] { number.ArrayCount(); }).GetText(), "expected array, not int");
    EXPECT_STREQ(VhErrorOf([&] { number.OpenStream(0, 0); }).GetText(), "expected stream, not int");
    EXPECT_STREQ(VhErrorOf([&] { number.StringLength(); }).GetText(), "expected string, not int");
    EXPECT_STREQ(VhErrorOf([&] { number.ThrowTypeError(PDFObjNull); }).GetText(),
                 "expected null, not int");
    EXPECT_TRUE(number.IsInt(3));
    EXPECT_FALSE(number.IsInt(4));
    EXPECT_FALSE(number.IsBool(true));
    EXPECT_TRUE(PDFObj::NewBool(false).IsBool(false));
}

TEST(PDFObjTest, EqualsComparesValuesAndRecordsByIdentity)
{
    PDFObj abc1 = PDFObj::NewString("abc", -1);
    PDFObj abc2 = PDFObj::NewString("abc", 3);
    PDFObj abd = PDFObj::NewString("abd", 3);
    PDFObj nul1 = PDFObj::NewString("a\0b", 3);
    PDFObj nul2 = PDFObj::NewString("a\0c", 3);
    PDFObj dict1 = PDFObj::NewDict();
    PDFObj dict2 = PDFObj::NewDict();
    struct Row
    {
        const char* name;
        PDFObj a;
        PDFObj b;
        bool equal;
    };
    const Row rows[] = {
        {"integer and real", PDFObj::NewInt(3), PDFObj::NewReal(3.0f), true},
        {"real and integer", PDFObj::NewReal(3.0f), PDFObj::NewInt(3), true},
        {"integer and other real", PDFObj::NewInt(3), PDFObj::NewReal(3.5f), false},
        {"strings with the same bytes", abc1, abc2, true},
        {"strings with other bytes", abc1, abd, false},
        {"bytes behind a NUL count", nul1, nul2, false},
        {"two empty dictionaries", dict1, dict2, false},
        {"one dictionary", dict1, dict1, true},
        {"names by pointer", PDFObj::NewName(VhTestKey("A")), PDFObj::NewName(VhTestKey("A")),
         true},
        {"bool and integer", PDFObj::NewBool(true), PDFObj::NewInt(1), false},
        {"nulls", PDFObj::Null(), PDFObj::Null(), true},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.a.Equals(row.b), row.equal);
    }
    for (PDFObj* value : {&abc1, &abc2, &abd, &nul1, &nul2, &dict1, &dict2})
        value->Free(true);
}

TEST(PDFObjTest, DebugTextShowsEachType)
{
    std::string longBytes(300, 'x');
    longBytes[5] = '\x01';
    PDFObj longText = PDFObj::NewString(longBytes.data(), 300);
    PDFObj exact = PDFObj::NewString(std::string(101, 'y').data(), 101);
    PDFObj lines = PDFObj::NewString("first\nsecond", -1);
    PDFObj array = PDFObj::NewArray(4);
    array.ArrayAppend(PDFObj::NewInt(1));
    PDFObj dict = PDFObj::NewDict();
    struct Row
    {
        const char* name;
        PDFObj value;
        std::string text;
    };
    const Row rows[] = {
        {"null", PDFObj::Null(), "null"},
        {"integer", PDFObj::NewInt(-42), "-42"},
        {"real", PDFObj::NewReal(2.5f), "2.5"},
        {"whole real", PDFObj::NewReal(3.0f), "3"},
        {"boolean", PDFObj::NewBool(false), "false"},
        {"name", PDFObj::NewName(VhTestKey("Type")), "Type"},
        {"300 bytes", longText, std::string(5, 'x') + "." + std::string(95, 'x') + "..."},
        {"101 bytes", exact, std::string(101, 'y')},
        {"up to the line end", lines, "first..."},
        {"array", array, "Array [1]"},
        {"dictionary", dict, "Dict [0]"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(std::string(row.value.ToDebugText().CStr()), row.text);
    }
    for (PDFObj* value : {&longText, &exact, &lines, &array, &dict})
        value->Free(true);
}

TEST(PDFObjTest, StringsShareBytesAndKeepTheirHexFlag)
{
    PDFObj text = PDFObj::NewString(VhString("Hello"));
    EXPECT_EQ(text.StringLength(), 5);
    EXPECT_FALSE(text.IsHexString());
    text.SetHexString(true);
    EXPECT_TRUE(text.IsHexString());
    char small[4];
    EXPECT_STREQ(text.CopyStringTo(small, sizeof small), "Hel");
    text.SetString(VhString("Bye"));
    VhString bytes;
    text.GetString(bytes);
    EXPECT_STREQ(bytes.CStr(), "Bye");
    text.Free(true);
    // A freed value has no record left.
    EXPECT_EQ(text.StringLength(), 0);
    EXPECT_STREQ(VhErrorOf([&] { text.GetString(bytes); }).GetText(), "pdfErrBadParm");
}

TEST(PDFObjTest, ValuesWithoutDocumentCannotBeDeepCopied)
{
    PDFObj dict = PDFObj::NewDict();
    EXPECT_EQ(VhErrorCodeOf([&] { dict.Copy(true, false); }), VhPtrInvalid);
    const PDFObj number = PDFObj::NewInt(5).Copy(true, false);
    EXPECT_TRUE(number.IsInt(5));
    dict.Free(true);
}
