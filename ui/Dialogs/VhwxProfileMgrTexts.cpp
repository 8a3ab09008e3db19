/*
 * Puts the texts of the language tables into the controls of the profile-manager page, reaching
 * them by numeric id through VhwxControlProxy. Constant tables pair an id with a language key, and
 * LocalizeControls() works through them section by section, from the tabs and the filter to the
 * workflow and PDF/X fields. Group boxes have no id in these tables and are reached through global
 * sizer pointers instead. The page must be bound first, and the rendering list is written entry by
 * entry because its items have no ids.
 */
#include "VhwxProfileMgrObj.h"

#include "ProfileColorantsTabLayout.h"
#include "ProfileListPanelLayout.h"
#include "ProfileWorkflowTabLayout.h"
#include "VhLanguage.h"
#include "VhwxControlProxy.h"

#include <wx/sizer.h>

#include <utility>

namespace
{
// A label whose language key names it; without a text in the tables the layout's label stays.
struct ProfileMgrLabelKey
{
    int id;
    const char* key;
};

// The key comes first and the English text second, the reverse of the order in which SetItem()
// takes them. The row number is the page index in book 10043: row 2 gives page 2 the text "Gamut"
// with the key "GamutTab".
const char* const kProfileMgrTabKeys[][2] = {{"GeneralTab", "General"},
                                             {"CurvesTab", "Curves"},
                                             {"GamutTab", "Gamut"},
                                             {"ColorantsTab", "Colorants"},
                                             {"WorkflowTab", "Workflow"}};

// Ids may share a key: 10024, 10027, 10030 and 10033 all take the text of dInverseChkBx.
const ProfileMgrLabelKey kProfileMgrFilterLabels[] = {
    {10022, "dClassCaption"}, {10025, "dDCSCaption"},       {10028, "dPCSCaption"},
    {10031, "dOtherCaption"}, {10034, "dOtherFilterValue"}, {10024, "dInverseChkBx"},
    {10027, "dInverseChkBx"}, {10030, "dInverseChkBx"},     {10033, "dInverseChkBx"},
};

const ProfileMgrLabelKey kProfileMgrDetailLabels[] = {
    {10044, "dPathLabel"},      {10046, "dReferenceCheckBox"}, {10003, "dDescriptionLabel"},
    {10005, "dCopyrightLabel"}, {10007, "dHeaderLabel"},       {10068, "dGamutViewRenderingLabel"},
};

// The position is the entry index in list 10069, so the order here must follow the list: entry 1
// gets the key "Relative Colorimetric".
const char* const kProfileMgrRenderingKeys[] = {"Perceptual", "Relative Colorimetric", "Saturation",
                                                "Absolute Colorimetric"};

const ProfileMgrLabelKey kProfileMgrGamutLabels[] = {
    {10072, "dSampleDataCheckBox"},
    {10074, "dSampleDataLoadBtn"},
    {10079, "dGamutProjectionChkBx"},
    {10076, "d3DGamutInfoText"},
};

const ProfileMgrLabelKey kProfileMgrListButtonLabels[] = {{10038, "dDeleteButton"},
                                                          {10039, "Set as reference"}};

const ProfileMgrLabelKey kProfileMgrClrtLabels[] = {
    {10131, "dCreateColorantTableButton"},
    {10132, "dLoadColorantTableButton"},
};

const ProfileMgrLabelKey kProfileMgrClotLabels[] = {
    {10143, "dCreateOutColorantTableButton"}, {10144, "dLoadOutColorantTableButton"},
    {10145, "dColorantTableInfoText"},        {10121, "dColorantTableNameLabel"},
    {10122, "dColorantTableValuesLabel"},     {10133, "dOutColorantTableNameLabel"},
    {10134, "dOutColorantTableValuesLabel"},
};

const ProfileMgrLabelKey kProfileMgrWorkflowLabels[] = {
    {10049, "dSrcProfileLabel"},
    {10051, "dSrcProfileButton"},
    {10052, "dDstProfileLabel"},
    {10054, "dDstProfileButton"},
};

const ProfileMgrLabelKey kProfileMgrPdfxLabels[] = {
    {10055, "dPDFXOutputConditionIdentifierLabel"},
    {10057, "dPDFXOutputConditionLabel"},
    {10059, "dPDFXInfoLabel"},
    {10061, "dPDFXRegistryNameLabel"},
    {10063, "dPDFXImport"},
    {10064, "dWorkflowInfoText"},
};

// Text fields among them take their text without a change event, which the page would take for
// typing.
template <size_t N>
void LocalizeProfileMgrLabels(wxWindow* page, const ProfileMgrLabelKey (&labels)[N])
{
    // The table's length is part of its type, so a row added to a table is picked up without a
    // count to adjust.
    for (const ProfileMgrLabelKey& label : labels)
        VhwxControlProxy(page, label.id).ChangeLocalizedText(VhString(), label.key);
}

// A group box of the layout; nothing when the page was built without it.
void LocalizeProfileMgrGroup(wxSizer* group, const char* key)
{
    if (group) VhwxControlProxy(group).SetLocalizedText(VhString(), key);
}
} // namespace

void VhwxProfileMgrObj::LocalizeControls()
{
    // Without a bound page there is nothing to look the ids up in, so the call does nothing.
    if (!m_Page) return;
    // The bound 5 below is the row count of kProfileMgrTabKeys; another tab needs both a new row
    // and a higher bound.
    VhwxControlProxy book(m_Page, 10043);
    for (int32_t page = 0; page < 5; ++page)
        book.SetItem(page, kProfileMgrTabKeys[page][1], kProfileMgrTabKeys[page][0]);
    LocalizeProfileMgrGroup(gProfileFilterSizer, "dProfileFilterSizer");
    LocalizeProfileMgrLabels(m_Page, kProfileMgrFilterLabels);
    // Here the text goes into the tool tip; no label is set for 10035.
    VhwxControlProxy(m_Page, 10035).SetLocalizedToolTip(VhString(), "Reset Filter");
    LocalizeProfileMgrLabels(m_Page, kProfileMgrListButtonLabels);
    // These three are in no table: the English text itself is passed for both arguments of the
    // translation.
    for (const auto& [id, text] : {std::pair{10040, "Open..."}, std::pair{10041, "Show File..."},
                                   std::pair{10042, "Save..."}})
        VhwxControlProxy(m_Page, id).SetText(VhTranslateText(text, text));
    LocalizeProfileMgrLabels(m_Page, kProfileMgrDetailLabels);

    // Entries 0 to 3 keep their current text as the text passed along with the key, so on a later
    // call that is whatever the list shows by then.
    VhwxControlProxy rendering(m_Page, 10069);
    for (int32_t entry = 0; entry < 4; ++entry)
        rendering.SetItem(entry, rendering.GetItemText(entry), kProfileMgrRenderingKeys[entry]);
    // The separator is no text to translate.
    rendering.SetItem(4, "-----------------");
    rendering.SetItem(5, "Blackpoint Compensation", "Blackpoint Compensation");

    LocalizeProfileMgrLabels(m_Page, kProfileMgrGamutLabels);
    LocalizeProfileMgrGroup(gColorantTableSizer, "dColorantTableSizer");
    LocalizeProfileMgrLabels(m_Page, kProfileMgrClrtLabels);
    LocalizeProfileMgrGroup(gOutputColorantTableSizer, "dOutputColorantTableSizer");
    LocalizeProfileMgrLabels(m_Page, kProfileMgrClotLabels);
    LocalizeProfileMgrGroup(gSrcDstProfileSizer, "dSrcDstProfileSizer");
    LocalizeProfileMgrLabels(m_Page, kProfileMgrWorkflowLabels);
    LocalizeProfileMgrGroup(gPDFXInformationSizer, "dPDFXInformationSizer");
    LocalizeProfileMgrLabels(m_Page, kProfileMgrPdfxLabels);
    // Comes after all six entries are written. Each call sets the list back to 0, whatever was
    // picked before.
    rendering.SetValue(0);
}
