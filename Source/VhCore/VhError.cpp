/*
 * Implements the exception type: each VhError owns heap copies of its text and file name, so it
 * can outlive the strings it was built from. The constructor with arguments shortens both names,
 * stores them through Set, logs the error on debug channel 3 and copies it into one process-wide
 * last-error record. Copying and assignment only duplicate the fields and neither log nor record.
 */
#include "VhError.h"

#include "VhDebug.h"
#include "VhString.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace
{
// A text that cannot be copied leaves the field null: copying never throws.
char* CopyText(const char* text)
{
    if (!text) return nullptr;
    const size_t size = std::strlen(text) + 1;
    char* copy = static_cast<char*>(std::malloc(size));
    if (copy) std::memcpy(copy, text, size);
    return copy;
}

bool IsVowel(char c)
{
    // strchr also finds the terminating zero, so without the first test the end of a text would
    // count as a vowel.
    return c != 0 && std::strchr("aeiouAEIOU", c) != nullptr;
}

// "VhPtrInvalid" -> "PtrInvalid", while "VhArgErr" stays whole.
const char* SkipClassPrefix(const char* text)
{
    if (!text) return nullptr;
    // The tests run left to right and stop at the end of a short text, so nothing behind the
    // terminator is read. "VhDebug.cpp" becomes "Debug.cpp".
    if ((text[0] == 'V' || text[0] == 'v') && (text[1] == 'H' || text[1] == 'h') &&
        !IsVowel(text[2]))
        return text + 2;
    return text;
}

const char* BaseName(const char* path)
{
    if (!path) return nullptr;
    const char* base = path;
    for (const char* p = path; *p; ++p)
    {
        if (*p == '/' || *p == '\\') base = p + 1;
    }
    return base;
}

// Never destroyed, so errors thrown while static objects are torn down still find it.
VhError* LastErrorRecord()
{
    static VhError* record = new VhError();
    return record;
}

// Errors built on two threads at once must not free the same texts.
std::mutex& LastErrorMutex()
{
    static std::mutex* mutex = new std::mutex();
    return *mutex;
}
} // namespace

VhError::VhError(int32_t code, const char* text, const char* file, int32_t line, int32_t flags)
{
    const char* shortText = SkipClassPrefix(text);
    const char* shortFile = SkipClassPrefix(BaseName(file));
    Set(code, shortText, shortFile, line, flags);
    // No error and a cancel by the user are neither logged nor recorded as the last error.
    if (code == VhNoError || code == VhCancel) return;
    if ((flags & NoLog) == 0 && VhDebugIsOn(3))
        VhDebugPrintf(3, "Error: %d \"%s\", file \"%s\", line %d", m_Code, m_Text ? m_Text : "",
                      m_File ? m_File : "", m_Line);
    VhError* record = LastErrorRecord();
    if (record != this)
    {
        // Taken only after logging: a sink may itself build a VhError, which takes this mutex too,
        // and it is not recursive.
        const std::lock_guard<std::mutex> lock(LastErrorMutex());
        *record = *this;
    }
}

VhError::VhError(const VhError& other)
    : m_Code(other.m_Code), m_Text(CopyText(other.m_Text)), m_File(CopyText(other.m_File)),
      m_Line(other.m_Line), m_Flags(other.m_Flags)
{
}

VhError& VhError::operator=(const VhError& other)
{
    // Needed because the old texts are freed before the other object's texts are copied.
    if (this == &other) return *this;
    std::free(m_Text);
    std::free(m_File);
    m_Code = other.m_Code;
    m_Text = CopyText(other.m_Text);
    m_File = CopyText(other.m_File);
    m_Line = other.m_Line;
    m_Flags = other.m_Flags;
    return *this;
}

VhError::~VhError()
{
    std::free(m_Text);
    std::free(m_File);
}

void VhError::Set(int32_t code, const char* text, const char* file, int32_t line, int32_t flags)
{
    // Copies first: text or file may point into the present copies.
    char* newText = text ? CopyText(text) : (code != 0 ? CopyText("Unknown") : nullptr);
    char* newFile = CopyText(file);
    std::free(m_Text);
    std::free(m_File);
    m_Code = code;
    m_Text = newText;
    m_File = newFile;
    m_Line = line;
    m_Flags = flags;
}

const char* VhError::GetMessage() const
{
    // One buffer per thread: a message stays valid until this thread asks again.
    thread_local std::vector<char> buffer;
    const size_t textLength = m_Text ? std::strlen(m_Text) : 0;
    const size_t fileLength = m_File ? std::strlen(m_File) : 0;
    // The spare 50 bytes hold the fixed words and numbers: "Error=", " (", ", " and ")" take 11, a
    // code up to 11 and a line number up to 10, together 32.
    const size_t size = std::max<size_t>(50, textLength + fileLength + 50);
    if (buffer.size() < size) buffer.resize(size);
    const size_t limit = buffer.size() - 1;
    char* out = buffer.data();
    if (m_Code == 0)
        std::snprintf(out, limit, "No Error");
    else if (textLength == 0)
        std::snprintf(out, limit, "Error=%d", m_Code);
    else if (m_Code == VhSettingLocked)
        std::snprintf(out, limit, "%s", m_Text);
    else if (m_Line > 0)
        std::snprintf(out, limit, "Error=%d (%s, %d)", m_Code, m_Text, m_Line);
    else
        std::snprintf(out, limit, "Error=%d (%s)", m_Code, m_Text);
    return out;
}

VhError& VhError::GetLastError()
{
    // Until an error has been recorded this holds code 0, and its message is "No Error".
    return *LastErrorRecord();
}

void VhThrowSystemError(int sysErr, const char* detail, int flags)
{
    VhString text = VhString::Format("System error: %d", sysErr);
    if (detail && *detail)
    {
        text += " ";
        text += detail;
    }
    throw VhError(VhSystemError, text.CStr(), nullptr, 0, flags);
}
