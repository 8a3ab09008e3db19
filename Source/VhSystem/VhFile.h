#pragma once

#include "VhFileSpec.h"
#include "VhStream.h"

#include <cstdint>
#include <cstdio>

// Open modes of VhFile.
enum VhFileMode : int32_t
{
    VhFileModeNone = 0,
    VhFileModeRead = 1,
    // Creates or truncates.
    VhFileModeWrite = 2,
    // Creates the file when it does not exist.
    VhFileModeReadWrite = 3,
};

// The stream over one file on disk. It opens lazily: the first read, write, seek, tell or length
// query opens it in the stored mode.
class VhFile : public VhStream
{
public:
    VhFile();
    VhFile(const VhFileSpec& spec, int32_t mode);
    ~VhFile() override;
    VhFile(const VhFile&) = delete;
    VhFile& operator=(const VhFile&) = delete;

    VH_CAST_CLASS(VhFile, VhStream)

    void Read(void* buffer, uint32_t count, uint32_t* countRead) override;
    void Write(const void* buffer, uint32_t count, uint32_t* countWritten) override;
    void Seek(int64_t offset, int32_t whence) override;
    int64_t Tell() override;
    // "VhFile", a tab and the path.
    VhString GetDescription() override;
    bool CanSeek() override;

    // Leaves an open handle alone.
    virtual void SetFileSpec(const VhFileSpec& spec);
    virtual VhFileSpec GetFileSpec();
    // Does nothing when a handle is open. Without throwOnError a failed open leaves the file
    // closed and only stores the mode.
    virtual void Open(int32_t mode, bool textMode = false, bool throwOnError = true);
    // Closes the handle and sets the mode to 0, so nothing reopens it.
    virtual void Close();
    virtual int64_t GetLength();
    virtual bool IsOpen();
    // The rest of the file (at most maxCount bytes when maxCount > 0); a byte string when it holds
    // a NUL byte, else text.
    virtual VhString ReadToString(int32_t maxCount = 0);
    virtual void WriteString(const VhString& text);

protected:
    // Closes the handle but keeps the mode, so the next access opens the file again.
    void CloseHandle();
    int32_t m_Mode = VhFileModeNone;

private:
    void OpenForAccess();
    void RequireHandle();
    // stdio needs a positioning call between a read and a write on one handle.
    void SwitchDirection(bool writing);

    std::FILE* m_Handle = nullptr;
    VhFileSpec m_Spec;
    int8_t m_LastAccess = 0;
};

// Reopens the file for each write and closes it after each line (close mode 1) or after every
// write (close mode 2); a log written through it is complete even if the process dies. Writes never
// throw.
class VhFlushFileStream : public VhFile
{
public:
    VhFlushFileStream(const VhFileSpec& spec, int32_t closeMode);

    VH_CAST_CLASS(VhFlushFileStream, VhFile)

    void Write(const void* buffer, uint32_t count, uint32_t* countWritten) override;

private:
    int32_t m_CloseMode;
};

// Closes the stream when it is a file; other streams are left alone.
void VhCloseFileStream(VhStream* stream);
// The whole file, read as bytes; a file that cannot be opened throws.
VhString VhReadWholeFile(const VhFileSpec& spec);
