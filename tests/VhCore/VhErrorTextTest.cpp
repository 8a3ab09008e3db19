/*
 * Checks the sentence that VhErrorUserText makes from an error's code and text, without throwing
 * anything. Each test builds a table of errors in place and hands it to one shared helper, which
 * compares the whole sentence. The first table covers how a code's name at the start of a text
 * gives way to words, the second how the file layer's text of mode, errno and path becomes a
 * sentence.
 */
#include "VhErrorText.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

namespace
{
struct ErrorTextRow
{
    const char* name;
    VhError error;
    const char* shown;
};

// Taking the array by reference lets N be deduced, so a new row is checked with no count to keep
// in step.
template <size_t N> void ExpectUserTexts(const ErrorTextRow (&rows)[N])
{
    for (const ErrorTextRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        // The std::string makes this a comparison of characters; two bare char pointers would be
        // compared by address.
        EXPECT_EQ(std::string(VhErrorUserText(row.error).CStr()), row.shown);
    }
}
} // namespace

// A user reads the throw site's own message, never the name of a code, "Unknown" or a line.
TEST(VhErrorText, TheUserReadsTheMessageOrASentenceForItsCode)
{
    // A name gives way to words only where it stands as a whole word and belongs to the error's
    // own code, with or without its Vh prefix. What follows it is kept, as in "FileNotOpen: the
    // report". A code that has no sentence shows its number, and a default error gives an empty
    // text.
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
         VhError(VhFileNotOpen, "FileNotOpen: the report", "a.cpp", 1),
         "The file could not be opened: the report"},
        {"a word that only begins like the name",
         VhError(VhIndexError, "IndexErrors in row 3", "a.cpp", 1), "IndexErrors in row 3"},
        {"a code's name in another code's error is a message",
         VhError(VhFormatErr, "MissingICCTag", "a.cpp", 1), "MissingICCTag"},
        {"no error", VhError(), ""},
    };
    ExpectUserTexts(rows);
}

// The file layer's errors in words: what could not be done to which file or folder, and the
// system's reason, never "errno=".
TEST(VhErrorText, FileErrorsNameTheFileOrFolderAndTheReason)
{
    // The words in brackets choose the sentence and errno the reason. For "in folder" the path is
    // split at its last slash: /tmp/ro/photo_converted.tif gives the file name and /tmp/ro, while
    // /x.icc must leave / and not an empty folder. errno=2 is worded differently for a missing
    // folder than for a missing file.
    const ErrorTextRow rows[] = {
        {"a folder that takes no new file",
         VhError(VhFileNotOpen, "FileNotOpen (in folder, errno=1): /tmp/ro/photo_converted.tif",
                 "a.cpp", 1),
         "Cannot write \"photo_converted.tif\" into the folder /tmp/ro: operation not permitted"},
        {"a folder without permission",
         VhError(VhFileNotOpen, "FileNotOpen (in folder, errno=13): /home/u/x.icc", nullptr, 0),
         "Cannot write \"x.icc\" into the folder /home/u: permission denied"},
        {"a folder that is not there",
         VhError(VhFileNotOpen, "FileNotOpen (in folder, errno=2): /no/where/x.icc", nullptr, 0),
         "Cannot write \"x.icc\" into the folder /no/where: the folder does not exist"},
        {"a file in the root folder",
         VhError(VhFileNotOpen, "FileNotOpen (in folder, errno=30): /x.icc", nullptr, 0),
         "Cannot write \"x.icc\" into the folder /: read-only file system"},
        {"a locked file",
         VhError(VhFileNotOpen, "FileNotOpen (for writing, errno=13): /a/b.txt", nullptr, 0),
         "Cannot write the file /a/b.txt: permission denied"},
        {"a file to read",
         VhError(VhFileNotOpen, "FileNotOpen (for reading, errno=2): /a/chart.txt", nullptr, 0),
         "Cannot open the file /a/chart.txt: no such file or directory"},
        {"a full disk",
         VhError(VhFileWriteFailed, "FileWriteFailed (100/4096, errno=28): /a/big.tif", nullptr, 0),
         "Writing the file /a/big.tif failed: no space left on device"},
        {"a rename",
         VhError(VhFileWriteFailed, "FileWriteFailed (rename, errno=21): /a/dir", nullptr, 0),
         "Cannot put the new file in place of /a/dir: is a directory"},
        {"a read", VhError(VhFileReadFailed, "FileReadFailed (errno=5): /a/x.tif", nullptr, 0),
         "Reading the file /a/x.tif failed: input/output error"},
        {"a text without a path stays as it is",
         VhError(VhFileNotOpen, "FileNotOpen (errno=2)", nullptr, 0),
         "The file could not be opened (errno=2)"},
    };
    ExpectUserTexts(rows);
}
