#include "VhLinkedFileSpec.h"

#include "VhFile.h"
#include "VhSystem.h"

namespace
{
// A link file holds one path; anything longer is not read whole.
constexpr int32_t kMaxLinkFileBytes = 64 * 1024;
} // namespace

VhFileSpec VhLinkedFileSpec::GetTarget()
{
    if (!m_Target.IsEmpty() || ResolveLink()) return VhFileSpec(m_Target);
    return VhFileSpec(*this);
}

bool VhLinkedFileSpec::ResolveLink()
{
    try
    {
        VhString path = GetPath();
        const int32_t dot = path.ReverseFindChar('.');
        if (dot < 0 || path.Mid(dot + 1) != "link") path += ".link";
        const VhFileSpec link(path);
        if (!VhSystem::FileExists(link)) return false;
        VhFile file(link, VhFileModeRead);
        const VhString text = file.ReadToString(kMaxLinkFileBytes);
        int32_t position = 0;
        m_Target = text.NextToken(position, true, "\n\r");
        return true;
    }
    catch (...)
    {
        return false;
    }
}
