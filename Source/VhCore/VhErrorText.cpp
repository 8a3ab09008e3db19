/*
 * Turns a VhError into the words a user reads. VhErrorUserText tries the most specific source
 * first: a file text with an errno is rebuilt by FileErrorWords, a text that begins with the name
 * of its code gets the sentence from the table, and another text is shown as it stands. An error
 * without a text falls back to the table sentence, and a code unknown to the table to its number.
 */
#include "VhErrorText.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

namespace
{
struct ErrorSentence
{
    int32_t code;
    // Must begin with "Vh", since VhErrorUserText skips two characters to get the short form.
    const char* name;
    const char* sentence;
};

// Every code except VhNoError has an entry; a new code without one would show users its bare name.
// The sentences carry no full stop, because the rest of a message may be appended to them.
const ErrorSentence kErrorSentences[] = {
    {VhUndefProc, "VhUndefProc", "This function is not available"},
    {VhUnexpectedErr, "VhUnexpectedErr", "An unexpected error occurred"},
    {VhArgErr, "VhArgErr", "A value given is not valid"},
    {VhMemFullErr, "VhMemFullErr", "There is not enough memory"},
    {VhBufferError, "VhBufferError", "A data buffer is not valid"},
    {VhBufferTooSmall, "VhBufferTooSmall", "A data buffer is too small"},
    {VhIndexError, "VhIndexError", "A position lies outside the data"},
    {VhEOFReached, "VhEOFReached", "The file ends too early"},
    {VhNotFound, "VhNotFound", "Something needed was not found"},
    {VhWrongDataType, "VhWrongDataType", "The data are of the wrong kind"},
    {VhFileInvalidDesc, "VhFileInvalidDesc", "The file name is not valid"},
    {VhFileNotOpen, "VhFileNotOpen", "The file could not be opened"},
    {VhFileLengthFailed, "VhFileLengthFailed", "The file could not be read"},
    {VhFileSeekFailed, "VhFileSeekFailed", "The file could not be read"},
    {VhFilePosFailed, "VhFilePosFailed", "The file could not be read"},
    {VhFileReadFailed, "VhFileReadFailed", "The file could not be read"},
    {VhFileWriteFailed, "VhFileWriteFailed", "The file could not be written"},
    {VhFileAccessErr, "VhFileAccessErr", "The file cannot be accessed"},
    {VhFormatErr, "VhFormatErr", "The file's format is not valid"},
    {VhPtrInvalid, "VhPtrInvalid", "An internal reference is not valid"},
    {VhEvaluationErr, "VhEvaluationErr", "A formula could not be evaluated"},
    {VhDivZero, "VhDivZero", "A calculation divided by zero"},
    {VhDimMismatch, "VhDimMismatch", "The numbers of colour channels do not fit together"},
    {VhSingularMatrixErr, "VhSingularMatrixErr", "A matrix cannot be inverted"},
    {VhMatrixSVDErr, "VhMatrixSVDErr", "A matrix could not be decomposed"},
    {VhLibraryNLoadErr, "VhLibraryNLoadErr", "A library could not be loaded"},
    {VhClassNotRegistered, "VhClassNotRegistered", "A module of the program is not available"},
    {VhIllegalMeasurementData, "VhIllegalMeasurementData", "The measurement data are not valid"},
    {VhInvalidGammaTable, "VhInvalidGammaTable", "The gamma table is not valid"},
    {VhInvalidICCTag, "VhInvalidICCTag", "A tag of the profile is not valid"},
    {VhMissingICCTag, "VhMissingICCTag", "The profile lacks a tag this work needs"},
    {VhMissingICCTagData, "VhMissingICCTagData", "A tag of the profile lacks its data"},
    {VhInvalidTrafo, "VhInvalidTrafo", "The colour transformation is not valid"},
    {VhTrafoCreationErr, "VhTrafoCreationErr", "The colour transformation could not be made"},
    {VhMeasDeviceNotFound, "VhMeasDeviceNotFound", "The measuring device was not found"},
    {VhVideocardHasNoGammaTable, "VhVideocardHasNoGammaTable", "The video card has no gamma table"},
    {VhCalibrationFailed, "VhCalibrationFailed", "The calibration failed"},
    {VhGeneralErr, "VhGeneralErr", "The work could not be done"},
    {VhIOErr, "VhIOErr", "Reading or writing data failed"},
    {VhMathErr, "VhMathErr", "A calculation failed"},
    {VhColorErr, "VhColorErr", "A colour could not be converted"},
    {VhNoSystemProfile, "VhNoSystemProfile", "No system profile is set"},
    {VhOutOfRange, "VhOutOfRange", "A value lies outside its range"},
    {VhCancel, "VhCancel", "Cancelled"},
    {VhResourceNotFound, "VhResourceNotFound", "A resource of the program was not found"},
    {VhNoMeasurementData, "VhNoMeasurementData", "There are no measurement data"},
    {VhMeasureUnexpectedReply, "VhMeasureUnexpectedReply",
     "The measuring device answered unexpectedly"},
    {VhPDFErr, "VhPDFErr", "The PDF document is not valid"},
    {VhDecodeErr, "VhDecodeErr", "The data could not be decoded"},
    {VhSystemError, "VhSystemError", "The system refused the request"},
    {VhDirCreationError, "VhDirCreationError", "The folder could not be created"},
    {VhSettingLocked, "VhSettingLocked", "The setting is locked"},
    {VhTimeout, "VhTimeout", "The time ran out"},
    {VhErrReadOnly, "VhErrReadOnly", "It is read-only"},
};

const ErrorSentence* SentenceOf(int32_t code)
{
    for (const ErrorSentence& entry : kErrorSentences)
        if (entry.code == code) return &entry;
    return nullptr;
}

// The system's reason for an error number, as a clause: "permission denied".
std::string ReasonOf(int number)
{
    // For 13 this is "Permission denied", whose first letter is lowered because the clause follows
    // a colon; adding 32 turns an ASCII capital into its small letter.
    std::string reason = std::generic_category().message(number);
    if (!reason.empty() && reason[0] >= 'A' && reason[0] <= 'Z') reason[0] = char(reason[0] + 32);
    return reason;
}

// The file layer's texts, "FileNotOpen (for writing, errno=13): /a/b.tif", in words: what could
// not be done to which file or folder, and the system's reason. Empty for any other text.
VhString FileErrorWords(int32_t code, const char* text)
{
    // Written without "Vh" because the VhError constructor has cut it off. The bracket belongs to
    // the pattern, so a bare code name does not match and is left to the table.
    const char* names[] = {"FileNotOpen (", "FileWriteFailed (", "FileReadFailed ("};
    const char* rest = nullptr;
    for (const char* name : names)
        if (std::strncmp(text, name, std::strlen(name)) == 0) rest = text + std::strlen(name);
    if (!rest) return VhString();
    const char* number = std::strstr(rest, "errno=");
    // Searched from the number onwards and stopping at the first match, so a path that contains
    // the same characters stays whole.
    const char* path = number ? std::strstr(number, "): ") : nullptr;
    if (!path) return VhString();
    // In "FileNotOpen (for writing, errno=13): /a/b.tif" the step is "for writing, " with its
    // comma and space, which the comparisons below rely on. The number starts 6 characters after
    // "errno=" begins, atoi stops at the bracket, and the path starts 3 characters after it.
    const std::string step(rest, size_t(number - rest));
    const std::string reason = ReasonOf(std::atoi(number + 6));
    const std::string file(path + 3);
    const size_t slash = file.rfind('/');
    std::string words;
    // The order of the cases matters: the step is tested before the code, since a failed open may
    // be for reading, and every other VhFileNotOpen is then taken as a failure to write. The
    // example above ends as "Cannot write the file /a/b.tif: permission denied".
    if (step == "in folder, " && slash != std::string::npos)
    {
        // For "/b.tif" the part before the slash is empty, so the root is named outright.
        const std::string folder = slash == 0 ? "/" : file.substr(0, slash);
        // ENOENT here concerns the folder and not the new file, so the system's own wording would
        // mislead. "/a/b.tif" gives: Cannot write "b.tif" into the folder /a: the folder does not
        // exist.
        words =
            "Cannot write \"" + file.substr(slash + 1) + "\" into the folder " + folder + ": " +
            (std::atoi(number + 6) == ENOENT ? std::string("the folder does not exist") : reason);
    }
    else if (step == "for reading, ")
        words = "Cannot open the file " + file + ": " + reason;
    else if (code == VhFileNotOpen)
        words = "Cannot write the file " + file + ": " + reason;
    else if (step == "rename, ")
        words = "Cannot put the new file in place of " + file + ": " + reason;
    else if (code == VhFileReadFailed)
        words = "Reading the file " + file + " failed: " + reason;
    else
        words = "Writing the file " + file + " failed: " + reason;
    return VhString(words.c_str());
}
} // namespace

VhString VhErrorUserText(const VhError& error)
{
    if (error.GetCode() == VhNoError) return VhString();
    const char* text = error.GetText();
    // Must come before the table: these texts also begin with the name of a code, and the loop
    // below would keep the errno and the step in what the user reads.
    const VhString file = FileErrorWords(error.GetCode(), text);
    if (!file.IsEmpty()) return file;
    const ErrorSentence* entry = SentenceOf(error.GetCode());
    // A throw without a text of its own is stored as "Unknown"; a bare throw names its code, with
    // or without the prefix, and some throw sites begin their message with that name.
    if (entry)
        for (const char* name : {entry->name, entry->name + 2})
        {
            const size_t length = std::strlen(name);
            // Only one of the two forms can match, as the full name begins with "Vh" and the short
            // one does not.
            if (std::strncmp(text, name, length) != 0) continue;
            if (text[length] == 0) return VhString(entry->sentence);
            // The separator stays with the rest: "DivZero (row 3)" becomes "A calculation divided
            // by zero (row 3)". Any other next character means the name is only the start of a
            // longer word, so the text counts as a message of its own.
            if (text[length] == ' ' || text[length] == '(' || text[length] == ':')
                return VhString(entry->sentence) + (text + length);
        }
    if (*text && std::strcmp(text, "Unknown") != 0) return VhString(text);
    if (entry) return VhString(entry->sentence);
    // Reached for a code without an entry and without a usable text: 30 gives "Error 30".
    return VhString::Format("Error %d", static_cast<int>(error.GetCode()));
}
