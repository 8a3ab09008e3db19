#include "VhChartBlocks.h"

#include "VhError.h"
#include "VhFile.h"
#include "VhFileSpec.h"
#include "VhIT8Reader.h"

const VhMatrix* VhChartBlocks::Find(VhColorType typeOrClass) const
{
    const int32_t count = blocks.GetCount();
    auto& all = const_cast<VhRefArray<VhMatrix>&>(blocks);
    for (int32_t i = 0; i < count; ++i)
        if (all.At(i).GetType() == typeOrClass) return &all.At(i);
    if (!VhIsColorTypeClass(typeOrClass)) return nullptr;
    for (int32_t i = 0; i < count; ++i)
        if (VhColorTypeClass(all.At(i).GetType()) == typeOrClass) return &all.At(i);
    return nullptr;
}

void VhReadIT8Blocks(const VhString& text, VhChartBlocks& out, const VhString& name)
{
    out.blocks.RemoveAll();
    out.keywords.RemoveAll();
    // A cut or miscounted text fails here, before the passes that may each fail alone.
    IT8FormatInfoReader info(nullptr);
    if (!name.IsEmpty()) info.SetSourceName(name);
    info.ReadString(text);
    const VhRefArray<int32_t> types = info.GetFoundTypes();
    bool first = true;
    for (int32_t i = 0; i < types.GetCount(); ++i)
    {
        VhMatrix block;
        IT8Format2MatrixReader reader(block, types.GetAt(i), first ? &out.keywords : nullptr, true);
        if (!name.IsEmpty()) reader.SetSourceName(name);
        try
        {
            reader.ReadString(text);
        }
        catch (const VhError&)
        {
            // The chart goes on with the next type; a broken block is no reason to lose the rest.
            continue;
        }
        first = false;
        out.blocks.Append(block);
    }
}

void VhReadIT8BlocksFile(const VhFileSpec& spec, VhChartBlocks& out)
{
    VhFile file(spec, VhFileModeRead);
    file.Open(VhFileModeRead, false, true);
    const VhString text = file.ReadToString();
    file.Close();
    VhReadIT8Blocks(text, out, spec.GetPath());
}
