#pragma once

#include "VhFile.h"

#include <cstdint>

// A file that stops reading at a byte limit and removes itself when the object goes, unless the
// global setting "KeepTempFiles" is true. Name it with VhFileSpec::MakeTempFileSpec, which places
// it in the user's private temporary folder and, with the unique flag, claims the name by creating
// the file exclusively.
class VhTempFile : public VhFile
{
public:
    // readLimit -1: no limit.
    VhTempFile(const VhFileSpec& spec, int32_t mode, int64_t readLimit = -1);
    ~VhTempFile() override;

    VH_CAST_CLASS(VhTempFile, VhFile)

    // Reading stops at the limit: the read that reaches it closes the handle (the mode stays) and
    // later reads deliver 0 bytes until a seek moves back or the file is opened again.
    void Read(void* buffer, uint32_t count, uint32_t* countRead) override;
    // With a limit, a seek from the end counts from the limit.
    void Seek(int64_t offset, int32_t whence) override;
    int64_t Tell() override;
    void Open(int32_t mode, bool textMode = false, bool throwOnError = true) override;

    int64_t GetReadLimit() const { return m_ReadLimit; }
    bool IsLimitReached() const { return m_LimitReached; }

private:
    int64_t m_ReadLimit;
    bool m_LimitReached = false;
};
