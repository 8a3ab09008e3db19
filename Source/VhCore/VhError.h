#pragma once

#include "VhExport.h"

#include <cstdint>

// Error codes of the engine; the name of a code is also the text its throw sites pass.
enum VhErrorCode : int32_t
{
    VhNoError = 0,
    VhUndefProc = 1,
    VhUnexpectedErr = 2,
    VhArgErr = 3,
    VhMemFullErr = 4,
    VhBufferError = 5,
    VhBufferTooSmall = 6,
    VhIndexError = 7,
    VhEOFReached = 8,
    VhNotFound = 9,
    VhWrongDataType = 10,
    VhFileInvalidDesc = 11,
    VhFileNotOpen = 12,
    VhFileLengthFailed = 13,
    VhFileSeekFailed = 14,
    VhFilePosFailed = 15,
    VhFileReadFailed = 16,
    VhFileWriteFailed = 17,
    VhFileAccessErr = 18,
    VhFormatErr = 19,
    VhPtrInvalid = 20,
    VhEvaluationErr = 21,
    VhDivZero = 22,
    VhDimMismatch = 23,
    VhSingularMatrixErr = 24,
    VhMatrixSVDErr = 25,
    VhLibraryNLoadErr = 26,
    VhClassNotRegistered = 27,
    VhIllegalMeasurementData = 28,
    VhInvalidGammaTable = 29,
    VhInvalidICCTag = 31,
    VhMissingICCTag = 32,
    VhMissingICCTagData = 33,
    VhInvalidTrafo = 34,
    VhTrafoCreationErr = 35,
    VhMeasDeviceNotFound = 39,
    VhVideocardHasNoGammaTable = 40,
    VhCalibrationFailed = 41,
    VhGeneralErr = 42,
    VhIOErr = 43,
    VhMathErr = 44,
    VhColorErr = 46,
    VhNoSystemProfile = 49,
    VhOutOfRange = 51,
    VhCancel = 56,
    VhResourceNotFound = 58,
    VhNoMeasurementData = 59,
    VhMeasureUnexpectedReply = 61,
    VhPDFErr = 62,
    VhDecodeErr = 64,
    VhSystemError = 68,
    VhDirCreationError = 69,
    VhSettingLocked = 72,
    VhTimeout = 73,
    VhErrReadOnly = 77,
};

// The one exception type of the engine: thrown by value, caught by reference.
class VH_EXPORT VhError
{
public:
    VhError() = default;
    VhError(int32_t code, const char* text, const char* file, int32_t line, int32_t flags = 0);
    VhError(const VhError& other);
    VhError& operator=(const VhError& other);
    ~VhError();

    void Set(int32_t code, const char* text, const char* file, int32_t line, int32_t flags = 0);
    int32_t GetCode() const { return m_Code; }
    const char* GetText() const { return m_Text ? m_Text : ""; }
    const char* GetFile() const { return m_File; }
    int32_t GetLine() const { return m_Line; }
    int32_t GetFlags() const { return m_Flags; }
    // Valid until the next call from anywhere.
    const char* GetMessage() const;

    static VhError& GetLastError();

    // Flag bit 0: write no log line for this error.
    static constexpr int32_t NoLog = 1;

private:
    int32_t m_Code = 0;
    char* m_Text = nullptr;
    char* m_File = nullptr;
    int32_t m_Line = 0;
    int32_t m_Flags = 0;
};

[[noreturn]] VH_EXPORT void VhThrowSystemError(int sysErr, const char* detail, int flags = 0);

// Throw with the code's own name as text: VH_THROW(VhIndexError).
#define VH_THROW(code) throw VhError((code), #code, __FILE__, __LINE__)
// Throw with a message of the throw site.
#define VH_THROW_MSG(code, text) throw VhError((code), (text), __FILE__, __LINE__)
