/*
 * Saves a data base to a file and loads it back as text, leaving the text format to ToText and
 * ReadFromText. A write goes to a temporary file first and reaches its destination at the commit,
 * while a read replaces the current entries. With debug level 6 on, both log a hash of the text,
 * so a write and a later read can be matched.
 */
#include "VhDataBase.h"

#include "VhDebug.h"
#include "VhError.h"
#include "VhFile.h"
#include "VhFileSpec.h"
#include "VhHash.h"
#include "VhSafeSave.h"

namespace
{
[[noreturn]] void ThrowNotOpen(int error, const VhString& path)
{
    const VhString text =
        VhString::Format("FileNotOpen (for writing, errno=%d): %s", error, path.CStr());
    throw VhError(VhFileNotOpen, text.CStr(), nullptr, 0);
}
} // namespace

void VhDataBase::WriteFile(const VhFileSpec& spec) const
{
    // Built before the disk is touched: a data base nested too deep throws here and the old file
    // stays as it was.
    const VhString text = ToText();
    const VhString path = spec.GetNativePath();
    if (path.IsEmpty()) VH_THROW(VhFileInvalidDesc);
    const VhString target = VhSafeSave::ResolveTarget(path);
    // A file the user locked (no write permission) stays as it is.
    if (const int error = VhSafeSave::CheckWritable(target, true)) ThrowNotOpen(error, target);
    VhSafeSave temp;
    temp.Open(target, target);
    VhFileSpec tempSpec;
    tempSpec.SetPath(temp.GetTempPath());
    VhFile file(tempSpec, VhFileModeWrite);
    file.Open(VhFileModeWrite);
    file.WriteString(text);
    file.Close();
    temp.Commit(path);
    if (VhDebugIsOn(6))
        VhDebugPrintf(6, "WRITE:  %08lx %s\n", static_cast<unsigned long>(VhHashString(text)),
                      spec.GetFileName().CStr());
}

void VhDataBase::ReadFile(const VhFileSpec& spec)
{
    VhFile file(spec, VhFileModeRead);
    file.Open(VhFileModeRead);
    const VhString text = file.ReadToString();
    ReadFromText(text);
    file.Close();
    if (VhDebugIsOn(6))
        VhDebugPrintf(6, "READ: %08lx %s\n", static_cast<unsigned long>(VhHashString(text)),
                      spec.GetFileName().CStr());
}
