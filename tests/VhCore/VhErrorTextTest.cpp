#include "VhErrorText.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
struct ErrorTextRow
{
    const char* name;
    VhError error;
    const char* shown;
};
} // namespace

// A user reads the throw site's own message, never the name of a code, "Unknown" or a line.
TEST(VhErrorText, TheUserReadsTheMessageOrASentenceForItsCode)
{
    const ErrorTextRow rows[] = {
        {"a message of its own",
         VhError(VhFormatErr, "\"chart.ti3\": line 3 holds 2 values", "VhChart.cpp", 340),
         "\"chart.ti3\": line 3 holds 2 values"},
        {"a bare throw names its code without the prefix",
         VhError(VhMissingICCTag, "VhMissingICCTag", "VhICCProfile.cpp", 12),
         "The profile lacks a tag this work needs"},
        {"a bare throw whose name keeps its prefix", VhError(VhArgErr, "VhArgErr", "a.cpp", 1),
         "A value given is not valid"},
        {"no text at all", VhError(VhIndexError, nullptr, "a.cpp", 1),
         "A position lies outside the data"},
        {"a code without a sentence", VhError(12345, nullptr, "a.cpp", 1), "Error 12345"},
        {"a message that begins with its code's name",
         VhError(VhFileNotOpen, "FileNotOpen (for writing, errno=2): /proc/report.pdf", "a.cpp", 1),
         "The file could not be opened (for writing, errno=2): /proc/report.pdf"},
        {"a word that only begins like the name",
         VhError(VhIndexError, "IndexErrors in row 3", "a.cpp", 1), "IndexErrors in row 3"},
        {"a code's name in another code's error is a message",
         VhError(VhFormatErr, "MissingICCTag", "a.cpp", 1), "MissingICCTag"},
        {"no error", VhError(), ""},
    };
    for (const ErrorTextRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(std::string(VhErrorUserText(row.error).CStr()), row.shown);
    }
}
