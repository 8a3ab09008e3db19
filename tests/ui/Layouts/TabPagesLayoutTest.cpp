/*
 * Builds each tab page from a table of layout functions, lays it out far taller than its minimum
 * and checks that its topmost control stays near the top. One loop applies the same limit to each
 * row, so another tab is covered by adding its name and builder to the table.
 */
#include "LayoutPageFixture.h"

#include "DeviceLinkBlackGenerationPageLayout.h"
#include "DeviceLinkExceptionsPageLayout.h"
#include "DeviceLinkRenderingPageLayout.h"
#include "Gamut2DPageLayout.h"
#include "Gamut3DPageLayout.h"
#include "ProfileCMYKBlackGenerationPageLayout.h"
#include "ProfileCMYKGeneralPageLayout.h"
#include "ProfileColorantsTabLayout.h"
#include "ProfileCurvesTabLayout.h"
#include "ProfileGamutTabLayout.h"
#include "ProfileGeneralTabLayout.h"
#include "ProfileWorkflowTabLayout.h"
#include "ReprofilerParametersPageLayout.h"
#include "VhwxTestToolkit.h"
#include "ViewICCTextDumpLayout.h"

#include <wx/panel.h>

#include <algorithm>

namespace
{
class TabPagesLayoutTest : public LayoutPageFixture
{
};

struct Tab
{
    const char* name;
    // Passed to BuildPage together with the name, which also labels a failure.
    VhLayoutBuilder builder;
};
} // namespace

// A notebook is as tall as its tallest tab: each tab, laid out far taller than it needs, still
// shows its controls right under its header rather than below a band of empty space.
TEST_F(TabPagesLayoutTest, EveryTabBeginsItsControlsUnderItsHeaderHoweverTallItIs)
{
    const Tab tabs[] = {
        {"DeviceLinkRendering", DeviceLinkRenderingPageLayout},
        {"DeviceLinkExceptions", DeviceLinkExceptionsPageLayout},
        {"DeviceLinkBlackGeneration", DeviceLinkBlackGenerationPageLayout},
        {"ProfileCMYKGeneral", ProfileCMYKGeneralPageLayout},
        {"ProfileCMYKBlackGeneration", ProfileCMYKBlackGenerationPageLayout},
        {"ReprofilerParameters", ReprofilerParametersPageLayout},
        {"ViewICCTextDump", ViewICCTextDumpLayout},
        {"Gamut3D", Gamut3DPageLayout},
        {"Gamut2D", Gamut2DPageLayout},
        {"ProfileGeneral", ProfileGeneralTabLayout},
        {"ProfileCurves", ProfileCurvesTabLayout},
        {"ProfileGamut", ProfileGamutTabLayout},
        {"ProfileColorants", ProfileColorantsTabLayout},
        {"ProfileWorkflow", ProfileWorkflowTabLayout},
    };
    for (const Tab& tab : tabs)
    {
        SCOPED_TRACE(tab.name);
        wxPanel* page = BuildPage(tab.builder, tab.name);
        const wxSize least = MinimumOf(page);
        // The extra height is 1000 for a short tab and a tall one alike. The width never falls
        // below the tab's minimum: with a minimum of 900 and a kLarge.x of 800 the page would be
        // 900 wide.
        LayOut(page, wxSize(std::max(least.x, kLarge.x), least.y + 1000));
        const int first = VhwxFirstControlTop(page);
        // A negative result has to fail here, since it would pass the upper limit on the next
        // line.
        EXPECT_GE(first, 0);
        EXPECT_LE(first, kVhwxMostSpaceAboveATabsControls);
    }
}
