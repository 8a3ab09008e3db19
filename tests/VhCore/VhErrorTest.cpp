/*
 * Tests the error class: what it stores, logs and remembers. Constructing an error with a code
 * shortens its text and file name, may write a line to debug channel 3 and records the error as
 * the last one; throwing adds nothing to that. The last error is shared by the tests, so some of
 * them first set it to a marker that shows whether it was overwritten. ErrorLog gathers the logged
 * lines and restores the channel and sink afterwards.
 */
#include "VhDebug.h"
#include "VhError.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Collects what reaches the debug output while it lives, with channel 3 on.
class ErrorLog
{
public:
    // The switch is read before the body turns the channel on, so the destructor can restore it.
    ErrorLog() : m_WasOn(VhDebugGetChannel(3).on)
    {
        VhDebugSetChannel(3, true);
        m_Previous = VhDebugSetLineSink(
            [this](int32_t channel, const char* line, int32_t length)
            {
                // Lines of other channels are claimed but not kept, so they can't upset the line
                // counts.
                if (channel == 3) m_Lines.emplace_back(line, static_cast<size_t>(length));
                return true;
            });
    }
    ~ErrorLog()
    {
        // The sink's lambda points to this object and must be gone before the members are.
        VhDebugSetLineSink(m_Previous);
        VhDebugSetChannel(3, m_WasOn);
    }
    const std::vector<std::string>& Lines() const { return m_Lines; }

private:
    bool m_WasOn;
    VhDebugLineSink m_Previous;
    std::vector<std::string> m_Lines;
};

// Building a std::string from a null pointer is undefined, so null gets a visible text that can be
// compared.
std::string OrNull(const char* text)
{
    return text ? text : "(null)";
}
} // namespace

TEST(VhError, ThrowSiteLineAndLastError)
{
    ErrorLog log;
    try
    {
        throw VhError(VhPtrInvalid, "VhPtrInvalid", "../../Source/VhCore/VhTemplates.h", 270);
    }
    catch (const VhError& error)
    {
        // Code and text belong together: VhPtrInvalid is 20, and its name is stored without the
        // prefix.
        EXPECT_EQ(error.GetCode(), 20);
        EXPECT_STREQ(error.GetText(), "PtrInvalid");
        EXPECT_STREQ(error.GetFile(), "Templates.h");
        EXPECT_EQ(error.GetLine(), 270);
    }
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0], "Error: 20 \"PtrInvalid\", file \"Templates.h\", line 270\n");
    // Outlives the thrown object, which is gone after the handler.
    const VhError& last = VhError::GetLastError();
    EXPECT_EQ(last.GetCode(), 20);
    EXPECT_STREQ(last.GetText(), "PtrInvalid");
    EXPECT_STREQ(last.GetFile(), "Templates.h");
    EXPECT_EQ(last.GetLine(), 270);
}

TEST(VhError, ClassPrefixIsCutFromTextAndFile)
{
    struct Row
    {
        const char* name;
        const char* text;
        const char* file;
        const char* storedText;
        const char* storedFile;
    };
    // The prefix is matched in any case and cut unless a vowel follows: "VhPtrInvalid" becomes
    // "PtrInvalid", but "VhArgErr" stays whole. For files, everything up to the last slash or
    // backslash goes first, then the same rule applies. A null text turns into "Unknown", while a
    // null file stays null.
    const Row rows[] = {
        {"consonant after prefix", "VhPtrInvalid", "VhString.cpp", "PtrInvalid", "String.cpp"},
        {"vowel a keeps text", "VhArgErr", "dir/VhArray.h", "VhArgErr", "VhArray.h"},
        {"vowel i keeps text", "VhIndexError", "a\\b\\VhError.cpp", "VhIndexError", "VhError.cpp"},
        {"vowel u keeps text", "VhUndefProc", "x/y/z.cpp", "VhUndefProc", "z.cpp"},
        {"prefix alone", "Vh", "Vh", "", ""},
        {"prefix in other case", "vHsomething", "VHDEBUG.CPP", "something", "DEBUG.CPP"},
        {"upper-case vowel", "VhOops", "VhE.h", "VhOops", "VhE.h"},
        {"no prefix", "File missing", "../plain.cpp", "File missing", "plain.cpp"},
        {"last separator wins", "VhDivZero", "a/b\\c/VhMath.cpp", "DivZero", "Math.cpp"},
        {"folder only", "x", "dir/", "x", ""},
        {"no text no file", nullptr, nullptr, "Unknown", "(null)"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const VhError error(VhArgErr, row.text, row.file, 1, VhError::NoLog);
        EXPECT_STREQ(error.GetText(), row.storedText);
        EXPECT_EQ(OrNull(error.GetFile()), row.storedFile);
    }
}

TEST(VhError, CancelAndNoErrorAreNeitherLoggedNorRecorded)
{
    struct Row
    {
        const char* name;
        int32_t code;
        int32_t flags;
        bool channelOn;
        bool logged;
        bool recorded;
    };
    // Logging needs channel 3 on and the NoLog bit clear; recording depends on neither. Code 0 and
    // VhCancel do neither of the two.
    const Row rows[] = {
        {"ordinary error", VhIndexError, 0, true, true, true},
        {"no-log flag", VhIndexError, VhError::NoLog, true, false, true},
        {"other flag bits", VhPDFErr, 2, true, true, true},
        {"channel 3 off", VhIndexError, 0, false, false, true},
        {"code 0", VhNoError, 0, true, false, false},
        {"cancel", VhCancel, 0, true, false, false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        ErrorLog log;
        // Comes after ErrorLog, which has just turned the channel on.
        VhDebugSetChannel(3, row.channelOn);
        // The marker shows whether the next error was recorded. Set must not log, or the rows that
        // expect no line would count one.
        VhError::GetLastError().Set(1, "marker", "marker.cpp", 9);
        // Constructing the error is enough; nothing is thrown here.
        const VhError error(row.code, "text", "file.cpp", 12, row.flags);
        EXPECT_EQ(log.Lines().size(), row.logged ? 1u : 0u);
        const VhError& last = VhError::GetLastError();
        if (row.recorded)
        {
            EXPECT_EQ(last.GetCode(), row.code);
            EXPECT_STREQ(last.GetText(), "text");
            EXPECT_EQ(last.GetFlags(), row.flags);
        }
        else
        {
            EXPECT_EQ(last.GetCode(), 1);
            EXPECT_STREQ(last.GetText(), "marker");
        }
    }
}

TEST(VhError, SetReplacesFields)
{
    VhError error;
    // A null text becomes "Unknown" for a code other than 0, but an empty text for code 0 below.
    error.Set(5, nullptr, "f.cpp", 3, 4);
    EXPECT_STREQ(error.GetText(), "Unknown");
    EXPECT_STREQ(error.GetFile(), "f.cpp");
    EXPECT_EQ(error.GetLine(), 3);
    EXPECT_EQ(error.GetFlags(), 4);
    error.Set(0, nullptr, nullptr, 0);
    EXPECT_EQ(error.GetCode(), 0);
    EXPECT_STREQ(error.GetText(), "");
    EXPECT_EQ(error.GetFile(), nullptr);
    // The error's own texts as arguments.
    error.Set(7, "VhIndexError", "g.cpp", 1);
    // The arguments point into the error's own storage, so Set must not free or overwrite the old
    // texts before it has copied them.
    error.Set(8, error.GetText(), error.GetFile(), 2);
    EXPECT_STREQ(error.GetText(), "VhIndexError");
    EXPECT_STREQ(error.GetFile(), "g.cpp");
}

TEST(VhError, MessageForms)
{
    // Long enough to show that the message isn't cut to a small fixed size. The row below points
    // into this string, so it has to outlive the table.
    const std::string longText(5000, 'x');
    struct Row
    {
        const char* name;
        int32_t code;
        const char* text;
        int32_t line;
        std::string message;
    };
    // Code 0 hides text and line. An empty text drops the whole parenthesis, line included, and a
    // line number appears only when above 0. The locked-setting row yields its text alone, without
    // code or line.
    const Row rows[] = {
        {"no error", 0, "ignored", 5, "No Error"},
        {"null text becomes Unknown", 7, nullptr, 303, "Error=7 (Unknown, 303)"},
        {"empty text", 7, "", 303, "Error=7"},
        {"text and line", 7, "VhIndexError", 303, "Error=7 (VhIndexError, 303)"},
        {"text without line", 7, "VhIndexError", 0, "Error=7 (VhIndexError)"},
        {"negative line", 7, "VhIndexError", -2, "Error=7 (VhIndexError)"},
        {"locked setting", 72, "This Setting can't be changed!", 40,
         "This Setting can't be changed!"},
        {"long text", 3, longText.c_str(), 9, "Error=3 (" + longText + ", 9)"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhError error;
        error.Set(row.code, row.text, "file.cpp", row.line);
        EXPECT_EQ(error.GetMessage(), row.message);
    }
    EXPECT_STREQ(VhError().GetMessage(), "No Error");
}

TEST(VhError, CopiesAreDeepAndLeaveLastErrorAlone)
{
    VhError::GetLastError().Set(1, "marker", nullptr, 0);
    auto* original = new VhError(VhDimMismatch, "VhDimMismatch", "VhMatrix.cpp", 8, VhError::NoLog);
    // The constructor above recorded its error despite NoLog, so the marker is set again; from
    // here on only copying could replace it.
    VhError::GetLastError().Set(1, "marker", nullptr, 0);
    VhError copy(*original);
    VhError assigned;
    assigned = *original;
    // Self-assignment must not release the texts it is about to copy.
    assigned = assigned;
    // With the original deleted, the copies can pass only if they own their texts.
    delete original;
    for (const VhError* error : {&copy, &assigned})
    {
        EXPECT_EQ(error->GetCode(), 23);
        EXPECT_STREQ(error->GetText(), "DimMismatch");
        EXPECT_STREQ(error->GetFile(), "Matrix.cpp");
        EXPECT_EQ(error->GetLine(), 8);
        EXPECT_EQ(error->GetFlags(), VhError::NoLog);
    }
    EXPECT_STREQ(VhError::GetLastError().GetText(), "marker");
}

TEST(VhError, SystemErrorText)
{
    struct Row
    {
        const char* name;
        int number;
        const char* detail;
        int flags;
        const char* text;
        const char* line;
    };
    // An empty and a null detail give the same text, with no blank after the number. The missing
    // file is logged as an empty string although GetFile returns null. A null line marks a row
    // that must not log.
    const Row rows[] = {
        {"empty detail", 5, "", 0, "System error: 5",
         "Error: 68 \"System error: 5\", file \"\", line 0\n"},
        {"null detail", 2, nullptr, 0, "System error: 2",
         "Error: 68 \"System error: 2\", file \"\", line 0\n"},
        {"with detail", 5, "DeleteFile", 0, "System error: 5 DeleteFile",
         "Error: 68 \"System error: 5 DeleteFile\", file \"\", line 0\n"},
        {"not logged", 13, "open", VhError::NoLog, "System error: 13 open", nullptr},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        ErrorLog log;
        try
        {
            VhThrowSystemError(row.number, row.detail, row.flags);
            // Reached only if the call returns, which it must not.
            ADD_FAILURE() << "returned";
        }
        catch (const VhError& error)
        {
            EXPECT_EQ(error.GetCode(), VhSystemError);
            EXPECT_STREQ(error.GetText(), row.text);
            EXPECT_EQ(error.GetFile(), nullptr);
            EXPECT_EQ(error.GetLine(), 0);
            EXPECT_EQ(error.GetFlags(), row.flags);
        }
        if (row.line)
        {
            ASSERT_EQ(log.Lines().size(), 1u);
            EXPECT_EQ(log.Lines()[0], row.line);
        }
        else
        {
            EXPECT_TRUE(log.Lines().empty());
        }
    }
}

TEST(VhError, ThrowMacrosPassTheCodeName)
{
    ErrorLog log;
    try
    {
        // The code's name becomes the text and is shortened like any other: "VhNotFound" is stored
        // as "NotFound".
        VH_THROW(VhNotFound);
    }
    catch (const VhError& error)
    {
        EXPECT_EQ(error.GetCode(), 9);
        EXPECT_STREQ(error.GetText(), "NotFound");
        // The folder is cut, but "Vh" stays because a vowel follows it.
        EXPECT_STREQ(error.GetFile(), "VhErrorTest.cpp");
        // Checks only that a line was passed, so edits to this source don't break the test.
        EXPECT_GT(error.GetLine(), 0);
    }
    try
    {
        // The given message takes the place of the code's name.
        VH_THROW_MSG(VhFormatErr, "Bad number");
    }
    catch (const VhError& error)
    {
        EXPECT_EQ(error.GetCode(), 19);
        EXPECT_STREQ(error.GetText(), "Bad number");
    }
    // Both errors were logged, one line per throw.
    EXPECT_EQ(log.Lines().size(), 2u);
}
