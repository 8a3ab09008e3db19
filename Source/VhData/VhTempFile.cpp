#include "VhTempFile.h"

#include "VhError.h"
#include "VhGlobalData.h"
#include "VhSystem.h"

VhTempFile::VhTempFile(const VhFileSpec& spec, int32_t mode, int64_t readLimit)
    : VhFile(spec, mode), m_ReadLimit(readLimit < 0 ? -1 : readLimit)
{
}

VhTempFile::~VhTempFile()
{
    try
    {
        Close();
    }
    catch (...)
    {
        // Logged on channel 3 when raised; the file goes anyway.
    }
    try
    {
        const VhFileSpec spec = GetFileSpec();
        if (spec.HasFileName() && VhSystem::FileExists(spec) &&
            !VhGlobalDataGetBool("KeepTempFiles", false, true))
            VhSystem::DeleteFile(spec);
    }
    catch (...)
    {
    }
}

void VhTempFile::Open(int32_t mode, bool textMode, bool throwOnError)
{
    m_LimitReached = false;
    VhFile::Open(mode, textMode, throwOnError);
}

void VhTempFile::Read(void* buffer, uint32_t count, uint32_t* countRead)
{
    if (countRead) *countRead = 0;
    if (m_LimitReached) return;
    if (m_ReadLimit >= 0)
    {
        const int64_t position = Tell();
        const int64_t left = position < m_ReadLimit ? m_ReadLimit - position : 0;
        if (left < int64_t(count)) count = uint32_t(left);
    }
    VhFile::Read(buffer, count, countRead);
    if (m_ReadLimit >= 0 && VhFile::Tell() == m_ReadLimit)
    {
        m_LimitReached = true;
        CloseHandle();
    }
}

void VhTempFile::Seek(int64_t offset, int32_t whence)
{
    // Every seek becomes one from the start: a handle closed at the limit would reopen at 0.
    const int64_t target = VhSeekTarget(
        offset, whence, [this] { return m_ReadLimit >= 0 ? m_ReadLimit : GetLength(); },
        [this] { return Tell(); });
    if (m_LimitReached)
    {
        if (target == m_ReadLimit) return;
        m_LimitReached = false;
    }
    // Position 0 needs no open: the next access opens the file there.
    if (target > 0 || IsOpen()) VhFile::Seek(target, VhSeekStart);
}

int64_t VhTempFile::Tell()
{
    return m_LimitReached ? m_ReadLimit : VhFile::Tell();
}
