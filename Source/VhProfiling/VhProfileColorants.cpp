/*
 * Copies the channel names and PCS colours of a profile's colorant table into a chart's keywords,
 * one channel per pass.
 */
#include "VhProfileColorants.h"

#include "VhColorChart.h"
#include "VhICCProfile.h"
#include "VhICCTag.h"
#include "VhICCTagNumeric.h"
#include "VhICCTools.h"

void VhWriteColorantsToChart(VhDataBase* keywords, VhICCProfile& profile, bool output)
{
    VhICCTag* tag =
        profile.FindTag(output ? VhICCSigColorantTableOut : VhICCSigColorantTable, true);
    auto* table =
        tag ? static_cast<VhColorantTableTag*>(tag->CastTo("VhColorantTableTag")) : nullptr;
    // Covers both a tag that was not found and a cast that gave null, so the keywords stay
    // untouched.
    if (!table) return;
    for (int32_t i = 0; i < table->GetCount(); ++i)
    {
        VhString name;
        VhVector color;
        VhWriteChannelInfo(keywords, i, VhGetColorantName(name, profile, i, output, 0),
                           VhGetColorantPCSValue(color, profile, i, output),
                           VhColorType(profile.GetHeader().colorSpace), 0);
    }
}
