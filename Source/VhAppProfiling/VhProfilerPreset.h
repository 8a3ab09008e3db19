#pragma once

#include "VhColorType.h"
#include "VhPresetCategory.h"

// The presets of a profiling window, shown only when their "SrcType" and "DstType" fit the colour
// types the window works with. A wanted type of 0 takes any preset.
class VhProfilerPreset : public VhPresetCategory
{
public:
    explicit VhProfilerPreset(bool autoSave) : VhPresetCategory(autoSave) {}

    void SetSrcType(VhColorType type) { m_SrcType = type; }
    void SetDstType(VhColorType type) { m_DstType = type; }
    VhColorType GetSrcType() const { return m_SrcType; }
    VhColorType GetDstType() const { return m_DstType; }

    // A named preset that the conditions accept and whose types fit: a CIE type fits any wanted
    // CIE type, "DevSpace" (any case) any wanted device type, any other text only the wanted type
    // itself.
    bool Accepts(const VhDataBase* settings) override;

private:
    VhColorType m_SrcType = VhColorTypeNone;
    VhColorType m_DstType = VhColorTypeNone;
};
