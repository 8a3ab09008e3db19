#pragma once

#include <cstdarg>
#include <cstdint>

template <class T> class VhRefArray;

// The engine's string value: UTF-8 text ending at its first NUL, or (byte mode) raw bytes of a
// known length. Copies share one buffer whose count changes atomically; writing makes the buffer
// private.
class VhString
{
public:
    VhString() = default;
    VhString(const char* text);
    explicit VhString(char byte);
    VhString(const char* data, int32_t count, bool byteMode = false);
    // A buffer for n bytes: a byte string of length n, or a text string of length 0 to be filled
    // through GetBuffer.
    VhString(int32_t n, bool byteMode);
    // The raw bytes of UTF-16 units (host order) as a byte string; count -1 reads up to a 0 unit.
    explicit VhString(const char16_t* units, int32_t count = -1);
    VhString(const VhString& other);
    VhString(VhString&& other) noexcept;
    ~VhString();

    VhString& operator=(const VhString& other);
    VhString& operator=(VhString&& other) noexcept;
    VhString& operator=(const char* text);
    VhString& operator=(char byte);
    void AssignBytes(const char* data, int32_t count, bool byteMode = false);

    const char* CStr() const { return m_Data ? m_Data : ""; }
    int32_t Length() const;
    bool IsEmpty() const { return !m_Data || m_Length == 0 || (m_Length < 0 && m_Data[0] == 0); }
    bool IsByteMode() const { return m_ByteMode; }
    int32_t Capacity() const { return m_Capacity; }

    // Positions 0 .. capacity - 1 are valid, not only those below the length.
    char GetAt(int32_t pos) const;
    char CharAt(int32_t pos) const { return GetAt(pos); }
    char operator[](int32_t pos) const { return GetAt(pos); }
    char& operator[](int32_t pos) { return At(pos); }
    char& At(int32_t pos);
    // Writable data of a private buffer (null without buffer); a text string's length is recounted.
    char* GetBuffer(int32_t* length = nullptr);
    // Makes the buffer private; with writing set a text string's length becomes uncounted.
    void MakeUnique(bool writing = false);

    void Append(const char* data, int32_t count);
    VhString& operator+=(const VhString& other);
    VhString& operator+=(const char* text);
    VhString& operator+=(char byte);
    friend VhString operator+(const VhString& left, const VhString& right);
    friend VhString operator+(char left, const VhString& right);
    friend VhString operator+(const VhString& left, char right);

    // -1, 0 or 1 over unsigned bytes.
    int32_t Compare(const VhString& other) const;
    int32_t Compare(const char* other) const;
    // Difference of the first unequal bytes after folding A-Z, bytes taken as signed.
    int32_t CompareNoCase(const VhString& other) const;
    int32_t CompareNoCase(const char* other) const;
    // '*' matches any run of bytes, '?' one byte; case sensitive.
    bool MatchesWildcard(const char* pattern) const;
    bool MatchesWildcard(const VhString& pattern) const { return MatchesWildcard(pattern.CStr()); }

    // Byte positions, -1 when not found; start lies in 0 .. length.
    int32_t Find(const char* sub, int32_t start = 0, bool ignoreCase = false) const;
    int32_t Find(const VhString& sub, int32_t start = 0, bool ignoreCase = false) const
    {
        return Find(sub.CStr(), start, ignoreCase);
    }
    int32_t ReverseFind(const char* sub, bool ignoreCase = false) const;
    int32_t ReverseFind(const VhString& sub, bool ignoreCase = false) const
    {
        return ReverseFind(sub.CStr(), ignoreCase);
    }
    int32_t FindChar(char byte, int32_t start = 0) const;
    int32_t ReverseFindChar(char byte) const;
    int32_t FindFirstOf(const char* set) const;

    // count -1 takes the rest.
    VhString Mid(int32_t start, int32_t count = -1) const;
    VhString Left(int32_t n) const { return Mid(0, n); }

    int32_t ToLong() const;
    int64_t ToInt64() const;
    // A ',' is taken as decimal point; always the C locale.
    double ToDouble() const;
    bool ToBool() const;
    // First byte in the most significant position, missing bytes as blanks.
    uint32_t ToFourCC() const;
    VhString SetLong(int32_t value);
    VhString SetULong(uint32_t value);
    VhString SetInt64(int64_t value);
    VhString SetDouble(double value, const char* format = nullptr);
    VhString SetFourCC(uint32_t code);

    // printf in the C locale, at most 4094 bytes; as the Windows C run-time does, a '0' flag pads
    // "%s" with '0' (pass such a format through a variable to keep the format check quiet).
    static VhString Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static VhString FormatV(const char* format, va_list args) __attribute__((format(printf, 1, 0)));

    // Character sets, quoting, hexadecimal text, trimming, replacing, line ends and tokens
    // (VhStringConvert.cpp, VhStringText.cpp). Each returns a new string; a string without a
    // buffer converts to a string without a buffer.
    VhString Latin1ToUTF8() const;
    // Malformed UTF-8 never fails: it is reported on debug channel 0 and decoded leniently.
    VhString UTF8ToLatin1() const;
    // Host-order UTF-16 units (a byte string) to UTF-8; surrogate pairs are joined.
    VhString UTF16ToUTF8() const;
    // A leading byte-order mark decides the order instead of byteOrder and is dropped.
    VhString UTF16ToUTF8WithByteOrder(int32_t byteOrder) const;
    // A byte string of host-order units; a 0 unit follows behind its length.
    VhString UTF8ToUTF16() const;
    // Decoding messages are collected, written on channel 0 at the end and handed out in errors.
    VhString UTF8ToUTF16WithByteOrder(int32_t byteOrder, bool withMark,
                                      VhString* errors = nullptr) const;
    int32_t CountUTF8Errors() const;
    VhString MacRomanToLatin1() const;
    VhString Latin1ToMacRoman() const;
    VhString MacRomanToUTF8() const;
    VhString UTF8ToMacRoman() const;
    VhString Latin1ToASCII() const;

    VhString Quoted() const;
    VhString Unquoted() const;

    // Two upper-case digits per byte; null or count 0 makes the string empty.
    VhString SetHex(const void* bytes, int32_t count);
    VhString ToHex() const;
    // VhFormatErr for an odd length or a byte that is not a hexadecimal digit.
    VhString FromHex() const;
    // VhBufferTooSmall when bufferSize cannot take Length() / 2 bytes.
    void DecodeHex(void* buffer, int32_t bufferSize, int32_t* count = nullptr) const;
    int32_t HexByteCount() const;

    VhString ToLower() const;
    VhString ToUpper() const;
    VhString ReplaceChar(char oldByte, char newByte) const;
    // drop set: without the bytes of set; else only those bytes.
    VhString FilterChars(const char* set, bool drop) const;
    VhString Trim(const char* set, bool left = true, bool right = true) const;
    VhString TrimTrailingZeros() const;
    VhString Replace(const VhString& find, const VhString& replacement,
                     bool ignoreCase = false) const;
    VhString ReplaceLast(const VhString& find, const VhString& replacement,
                         bool ignoreCase = false) const;
    VhString RemovePrefix(const VhString& prefix, bool ignoreCase = false) const;
    VhString RemoveSuffix(const VhString& suffix, bool ignoreCase = false) const;
    // "\n", "\r" or "\r\n" (also for a text without line end).
    VhString DetectLineEnd() const;
    VhString ConvertLineEnds(const VhString& lineEnd) const;

    // Empty or null separators mean " \t\n\r". An empty token marks the end.
    VhString NextToken(int32_t& position, bool quote = false,
                       const char* separators = nullptr) const;
    VhString GetToken(int32_t index, bool quote = false, const char* separators = nullptr) const;
    int32_t CountTokens(bool quote = false, const char* separators = nullptr) const;
    // Quotes honoured; quoted tokens are stored unquoted.
    void Tokenize(VhRefArray<VhString>& array, const char* separators = nullptr) const;
    void Split(VhRefArray<VhString>& array, char separator) const;

private:
    void Allocate(const char* data, int32_t count);
    // A private buffer of need bytes, or up to maximum when a cached block serves; the old one is
    // not released.
    void TakeBuffer(uint32_t need, uint32_t maximum);
    void ReleaseBuffer() noexcept;

    char* m_Data = nullptr;
    int32_t* m_Count = nullptr;
    mutable int32_t m_Length = 0;
    int32_t m_Capacity = 0;
    bool m_ByteMode = false;
    // The count lies in the buffer's own block, behind the text.
    bool m_CountInBuffer = false;
};

// Equal when sharing one buffer; byte strings compare lengths and bytes, texts up to the NUL.
bool operator==(const VhString& left, const VhString& right);
// A null pointer equals the empty string.
bool operator==(const VhString& left, const char* right);
bool operator<(const VhString& left, const VhString& right);

// Ends a va_list the caller started, on every way out of its variadic function, so a formatter
// that throws still ends the list.
class VhVaListEnd
{
public:
    explicit VhVaListEnd(va_list& args) : m_Args(args) {}
    ~VhVaListEnd() { va_end(m_Args); }
    VhVaListEnd(const VhVaListEnd&) = delete;
    VhVaListEnd& operator=(const VhVaListEnd&) = delete;

private:
    va_list& m_Args;
};

int32_t VhStrCmpNoCase(const char* a, const char* b);
int32_t VhStrNCmpNoCase(const char* a, const char* b, int32_t n);
