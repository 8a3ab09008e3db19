/*
 * Gives the window's controls their translated labels, tooltips, list entries and fonts, and puts
 * input rules on number and colour fields. TranslateControls goes through the pages with small
 * PageTexts objects, each tied to the window below which ids are looked up. Texts are passed as a
 * key, as a fixed text, or as a key with an English fallback already resolved. The edition, read
 * from the database, decides whether some controls are shown. SetValidators walks a table of page,
 * id and rule and finds its pages in the same way. Both work on controls that have already been
 * built.
 */
#include "VhwxPelto3Dlg.h"

#include "VhDataBase.h"
#include "VhLanguage.h"
#include "VhwxApp.h"
#include "VhwxBook.h"
#include "VhwxControlProxy.h"
#include "VhwxRegExValidator.h"
#include "VhwxUtils.h"

#include <wx/sizer.h>
#include <wx/statbox.h>

#include <initializer_list>
#include <tuple>
#include <utility>

namespace
{
// The separator is entered as an ordinary item, so it takes up an index like the choices around
// it.
const char* const kRule = "-----------------";

// Asks the database at each call, with false as the default.
bool IsPartner()
{
    return VhwxApp::GetInstance()->GetDataBase()->GetBool("KelvanorOEM", false);
}

// The static box with that label among the window's descendants.
wxStaticBox* FindGroup(wxWindow* root, const wxString& label)
{
    // The search is depth first: a child is tested before its own children, and the first match
    // ends it. If two boxes below the root had the same label, only the earlier one would be
    // found, so a label has to be unique within its page.
    for (wxWindow* child : root->GetChildren())
    {
        auto* box = dynamic_cast<wxStaticBox*>(child);
        if (box && box->GetLabel() == label) return box;
        if (wxStaticBox* found = FindGroup(child, label)) return found;
    }
    return nullptr;
}

// The forms of the pass on the controls of one page: ids repeat between pages, so each page's
// controls are looked up from its own panel.
class PageTexts
{
public:
    explicit PageTexts(wxWindow* root) : m_Root(root) {}

    VhwxControlProxy Control(int id) const { return VhwxControlProxy(m_Root, id); }
    // An empty text with a key leaves the wording to that key. Plain does the reverse and gives a
    // fixed text with no key.
    void Label(int id, const char* key) const { Control(id).SetLocalizedText(VhString(), key); }
    void Tip(int id, const char* key, const char* defaultText = "") const
    {
        // The proxy takes the text first and the key second, the reverse of this method's own
        // parameters; the same holds for Item.
        Control(id).SetLocalizedToolTip(defaultText, key);
    }
    void LabelAndTip(int id, const char* key, const char* tipKey) const
    {
        Label(id, key);
        Tip(id, tipKey);
    }
    // Item index of a list, the page title of a book, the label of a control without items.
    void Item(int id, int index, const char* key, const char* defaultText = "") const
    {
        Control(id).SetItem(index, defaultText, key);
    }
    void Items(int id, std::initializer_list<const char*> keys) const
    {
        // Entries are numbered from 0 in the order given, so reordering the keys changes the index
        // that stands for each choice.
        int index = 0;
        for (const char* key : keys)
            Item(id, index++, key);
    }
    void PlainItem(int id, int index, const char* text) const { Control(id).SetItem(index, text); }
    void Plain(int id, const char* text) const { Control(id).SetLocalizedText(text, VhString()); }
    // The key's text, or the English given when the key is missing.
    void DefaultLabel(int id, const char* key, const char* english) const
    {
        // The text is translated before the call and handed over with an empty key, so the proxy
        // receives finished wording and not a key.
        Control(id).SetLocalizedText(VhTranslateText(key, english), VhString());
    }
    void DefaultTip(int id, const char* key, const char* english) const
    {
        Control(id).SetLocalizedToolTip(VhTranslateText(key, english), VhString());
    }
    // A group box found by the label the layout gave it.
    void Group(const char* label, const char* key) const
    {
        // The label must be the one the box carries at this moment. Without a match nothing is
        // changed or reported, so after renaming a box in the layout the label here has to be
        // changed too.
        if (wxStaticBox* box = FindGroup(m_Root, label))
            VhwxControlProxy(box).SetLocalizedText(VhString(), key);
    }
    void DefaultGroup(const char* label, const char* key, const char* english) const
    {
        if (wxStaticBox* box = FindGroup(m_Root, label))
            VhwxControlProxy(box).SetLocalizedText(VhTranslateText(key, english), VhString());
    }
    void PlainGroup(const char* label, const char* text) const
    {
        if (wxStaticBox* box = FindGroup(m_Root, label))
            VhwxControlProxy(box).SetLocalizedText(text, VhString());
    }
    void Show(int id, bool show) const { Control(id).Show(show); }
    void HintFont(int id) const { Control(id).SetFont(wxColour(64, 64, 64), 8, 0, 0); }
    void HeadingFont(int id) const { Control(id).SetFont(*wxBLACK, 0, 0, int(wxFONTWEIGHT_BOLD)); }
    // Fixed pitch at 90 percent of 8 points, 7 points whatever the system's size.
    void ValueFont(int id) const
    {
        VhSetWindowFont(m_Root->FindWindow(id), 90, 8, wxFONTFAMILY_MODERN, wxFONTSTYLE_NORMAL,
                        wxFONTWEIGHT_NORMAL, false, wxString());
    }

private:
    // Borrowed, not owned: the window has to outlive this object and its copies.
    wxWindow* m_Root;
};

// ProfileSizes loops over exactly five entries, so its bound has to change together with this
// list. The words are used as keys, and their order gives each size its index.
const char* const kSizes[] = {"Auto", "Small", "Medium", "Large", "Very Large"};

void ProfileSizes(const PageTexts& page, int id)
{
    for (int i = 0; i < 5; ++i)
        page.Item(id, i, kSizes[i]);
}

// The Quenlor check box belongs to the standard edition.
void SharedCheck(const PageTexts& page, int id)
{
    page.DefaultLabel(id, "SharedCheck", "SharedCheck");
    page.DefaultTip(id, "SharedCheckTip", "SharedCheckTip");
    // The reverse of EmbedProfiles, which shows its control in the partner edition.
    page.Show(id, !IsPartner());
}

// The partner edition embeds the profiles of a link.
void EmbedProfiles(const PageTexts& page, int id)
{
    page.Label(id, "Embed profiles");
    page.Show(id, IsPartner());
}

void ViewingConditions(const PageTexts& page, int id)
{
    // Only this entry goes by a key. The fixed texts follow from index 1: D65 is 1, A is 2, the
    // separator 3, Kelvin 4, XYZ 5 and Emission 6.
    page.Item(id, 0, "Default (D50)");
    int index = 1;
    for (const char* text : {"D65", "A", kRule, "Kelvin", "XYZ", "Emission"})
        page.PlainItem(id, index++, text);
}
// The head of both printer-profile mode pages: mode buttons, measurement processing and
// perceptual compression.
struct ModePageIds
{
    // The callers fill these by position, so the eight ids must keep this order; two swapped ids
    // would still compile and put texts on the wrong controls. The rename key is a member because
    // the two pages use different ones.
    int mode, rename, remove, brightener, correction, viewing, compression, chroma;
    const char* renameKey;
};

void ProfileModeHead(const PageTexts& page, const ModePageIds& ids)
{
    page.Label(ids.mode, "ICCModeCaption");
    page.Label(ids.rename, ids.renameKey);
    page.Label(ids.remove, "ICCDeleteModeButton");
    page.Group("Measurement Processing", "ICCMeasurementBox");
    // Only item 0 is set for these three controls; by the rule of Item, that is the label when a
    // control has no items.
    page.Item(ids.brightener, 0, "ICCBrightnerBox");
    page.Item(ids.correction, 0, "ICCMeasurementCorrection");
    page.Item(ids.viewing, 0, "ICCViewingCondition");
    page.Group("Perceptual-Compression", "PerceptualCompressionBox");
    page.Items(ids.compression, {"Default Compression", "Blackpoint Compensation",
                                 "Absolute Compression", "Minimal Compression"});
    page.Label(ids.chroma, "Chroma");
}
} // namespace

void VhwxPelto3Dlg::TranslateControls()
{
    // The number is a position in the page book, so inserting a page shifts the numbers used
    // below. Without a book, or past its last page, the search starts from the whole window, where
    // a repeated id may find a control of another page.
    const auto page = [this](int n)
    {
        if (m_PageBook && size_t(n) < m_PageBook->GetPageCount())
            return PageTexts(m_PageBook->GetPage(size_t(n)));
        return PageTexts(this);
    };
    const PageTexts frame(this);

    // In the other edition these buttons keep the texts they were built with. The key is also the
    // fallback, so a missing translation shows the key itself.
    if (IsPartner())
        for (const auto& [id, key] : {std::pair{10518, "DLProfilingButtonCaption"},
                                      {10522, "PVProfilingButtonCaption"},
                                      {10520, "DLEditingButtonCaption"},
                                      {10515, "PrinterProfilingButtonCaption"},
                                      {10527, "Profile Manager"},
                                      {10525, "ColorMatch"},
                                      {10529, "Batch overview"}})
            frame.DefaultLabel(id, key, key);

    // The file name is passed as a key like a label. Page 12 has no such line: its name field
    // 10369 is filled by a message from the ink-saving model.
    page(3).Label(10286, "Untitled.icc");
    page(5).Label(10295, "Untitled.icc");
    page(9).Label(10219, "Untitled.icc");
    page(15).Label(10575, "Untitled.icc");

    // The boxes carry the same layout label on all four pages, so each is searched for from its
    // own page.
    for (const int n : {9, 3, 5, 12})
        page(n).DefaultGroup("Further processing", "FollowupActionSizerText", "Further processing");
    // Each row holds a page number, its report option and its preview option. Page 12 is given a
    // report label alone, so it stands after the loop.
    for (const auto& [n, report, preview] :
         {std::tuple{9, 10224, 10226}, {3, 10291, 10292}, {5, 10300, 10301}})
    {
        page(n).Label(report, "ProfileReportOption");
        page(n).LabelAndTip(preview, "SavePreviewProfile", "SavePreviewProfileToolTip");
    }
    page(12).Label(10374, "ProfileReportOption");

    const PageTexts profiles = page(1);
    profiles.Label(10209, "dDLSrcProfileCaption");
    profiles.Label(10212, "dDLDstProfileCaption");
    // The correction profile's group is on the rendering tab of page 2.
    page(2).Group("Correction-Profile:", "dDLCorrProfileCaption");
    profiles.Label(10215, "dDLModeCaption");
    profiles.LabelAndTip(10217, "DLEditModeButton", "DLEditModeButtonToolTip");

    const PageTexts settings = page(2);
    settings.Label(10386, "dDLModeCaption");
    settings.Label(10388, "DLRenameModeButton");
    settings.Label(10389, "DLDeleteModeButton");
    settings.DefaultGroup("Rendering method", "dDLRenderingSizer", "Rendering method");
    // Indices 0 and 2 are set here; index 1 follows further down, after the exceptions have been
    // labelled.
    settings.Item(10391, 0, "dDLRenderingBox");
    settings.Item(10391, 2, "dDLBlackGenerationBox");
    // This list has two blocks: the rendering intents at 0 to 3, the separator at 4 and the
    // compressions at 5 to 9. Blackpoint Compensation is therefore 6 here but 1 in list 10393, and
    // an index cannot be carried from one list to the other.
    settings.Items(10392,
                   {"Perceptual", "Relative Colorimetric", "Saturation", "Absolute Colorimetric"});
    settings.PlainItem(10392, 4, kRule);
    int index = 5;
    for (const char* key : {"Default Compression", "Blackpoint Compensation", "Dynamic Compression",
                            "Absolute Compression", "Minimal Compression"})
        settings.Item(10392, index++, key);
    settings.Items(10393, {"Default Compression", "Blackpoint Compensation", "Dynamic Compression",
                           "Absolute Compression", "Minimal Compression"});
    settings.Item(10394, 3, "DLRenderingMergeCaption");
    settings.Label(10397, "Chroma");

    settings.Group("Black-Generation", "dDLBlackGenerationBox");
    settings.Label(10402, "MultvEradeMode");
    settings.Items(10403, {"Strong", "Smooth", "SparseInks", "OnlyCMYK"});
    settings.LabelAndTip(10404, "dDLBlackGenerationCaption", "dDLBlackGenerationCaptionToolTip");
    // Positions 6 and 7 stay as built until the device-link model rewrites the tail. The layout
    // built the four methods one position earlier: their keys are their own English, so that a
    // missing key records neither this list's neighbour nor passes it on to the printer page's
    // list of the same keys.
    settings.Item(10405, 0, "Destination Profile");
    settings.PlainItem(10405, 1, kRule);
    // UCR lands on 2 and MaxK on 5, so the loop stops short of positions 6 and 7.
    index = 2;
    for (const char* key : {"UCR", "GCR", "MinK", "MaxK"})
        settings.Item(10405, index++, key, key);
    settings.LabelAndTip(10406, "GCRAmount", "GCRAmountToolTip");
    settings.Label(10409, "BlackStartCaption");
    settings.Label(10416, "DLInkSavingItem");
    settings.Tip(10415, "DLInkSavingCaptionToolTip");
    settings.Label(10419, "DLCompensateTAC");
    settings.Label(10412, "BlackWidthCaption");
    settings.Group("Black-Point", "BlackpointCaption");
    settings.Label(10423, "BlackpointMode");
    settings.Label(10425, "TACCaption");
    settings.Label(10428, "BlackTACCaption");
    settings.Label(10431, "MaxBlackCaption");
    settings.Label(10434, "CustomBlackCaption");
    // The fourth entry belongs to this page's list; its counterpart 10498 on page 7 ends with
    // Custom at 2.
    settings.Items(10424, {"Auto", "Balance-CMY", "Custom", "Destination Profile"});
    settings.Group("Black-Control-Range", "dBlackControlRangeBox");
    settings.Label(10420, "Auto");
    settings.Label(10418, "dDLPreserve0Black");

    struct Exception
    {
        int id;
        const char* key;
    };
    static const Exception kExceptions[] = {
        {10439, "DLAutoExcRdBtn"},
        {10440, "DLCustomExcRdBtn"},
        {10444, "DLPureBlackCheckBox"},
        {10460, "DLFullBlackCheckbox"},
        {10462, "DLFullBlackToBlackCheckbox"},
        {10443, "DLPureGrayCheckbox"},
        {10459, "DLWhiteCheckbox"},
        {10446, "DLPureRGBCheckbox"},
        {10442, "DLDuplexCheckbox"},
        {10445, "DLPureCMYCheckBox"},
        {10441, "DLTriplexCheckbox"},
        {10463, "DLExceptionRangeCaption"},
        {10449, "DLPurePrimariesCheckbox"},
        {10453, "DLPreserveTVICheckbox"},
        {10454, "DLPureSecondariesCheckbox"},
        {10447, "DLMaxCMYCheckbox"},
        {10448, "DLMaxRGBCheckbox"},
        {10461, "DLClipColorsCheckbox"},
        {10458, "DLBlackOverprintCheckbox"},
    };
    for (const Exception& row : kExceptions)
        settings.Label(row.id, row.key);

    settings.HintFont(10436);
    settings.Item(10391, 1, "dExceptionsBox");
    settings.Group("Highlights", "Highlights");
    settings.Items(10466,
                   {"Default", "First Printed Tone (Production)", "First Printed Tone (Proof)"});
    // This is not the same set as the labels above. 10450 to 10452 and 10455 to 10457 get a
    // tooltip here but no label in that table, and 10458 gets its tooltip after the loop. A new
    // exception needs an entry for each of its two texts.
    static const Exception kBlankTips[] = {
        {10439, "DLAutoExcRdBtnToolTip"},
        {10440, "DLCustomExcRdBtnToolTip"},
        {10444, "DLPureBlackCheckBoxToolTip"},
        {10460, "DLFullBlackCheckboxToolTip"},
        {10462, "DLFullBlackToBlackCheckboxToolTip"},
        {10443, "DLPureGrayCheckboxToolTip"},
        {10459, "DLWhiteCheckboxToolTip"},
        {10446, "DLPureRGBCheckboxToolTip"},
        {10442, "DLDuplexCheckboxToolTip"},
        {10445, "DLPureCMYCheckBoxToolTip"},
        {10441, "DLTriplexCheckboxToolTip"},
        {10463, "DLExceptionRangeCaptionToolTip"},
        {10449, "DLPurePrimariesCheckboxToolTip"},
        {10453, "DLPreserveTVICheckboxToolTip"},
        {10450, "DLPureCCheckboxToolTip"},
        {10451, "DLPureMCheckboxToolTip"},
        {10452, "DLPureYCheckboxToolTip"},
        {10454, "DLPureSecondariesCheckboxToolTip"},
        {10457, "DLPureCMCheckboxToolTip"},
        {10455, "DLPureMYCheckboxToolTip"},
        {10456, "DLPureCYCheckboxToolTip"},
        {10447, "DLMaxCMYCheckboxToolTip"},
        {10448, "DLMaxRGBCheckboxToolTip"},
        {10461, "DLClipColorsCheckboxToolTip"},
        {10418, "dDLPreserve0BlackToolTip"},
    };
    // The default text is a single space, whereas the two calls after the loop leave Tip its empty
    // default.
    for (const Exception& row : kBlankTips)
        settings.Tip(row.id, row.key, " ");
    settings.Tip(10458, "DLBlackOverprintCheckboxToolTip");
    settings.Tip(10419, "DLCompensateTACToolTip");

    const PageTexts linkSave = page(3);
    linkSave.LabelAndTip(10285, "DLSaveProfileNameCaption", "DLSaveProfileNameCaptionToolTip");
    linkSave.LabelAndTip(10287, "DLProfileFormatCaption", "DLProfileFormatCaptionToolTip");
    linkSave.LabelAndTip(10289, "DLProfileSizeCaption", "DLProfileSizeCaptionToolTip");
    ProfileSizes(linkSave, 10290);
    EmbedProfiles(linkSave, 10293);

    SharedCheck(settings, 10390);

    const PageTexts edit = page(4);
    edit.Label(10231, "ELColorSrcProfileCaption");
    edit.Label(10233, "ELColorDstProfileCaption");
    edit.HintFont(10229);
    edit.LabelAndTip(10227, "EditChartButton", "EditChartButtonToolTip");
    edit.Label(10239, "ELSrcSpaceCaption");
    // Captions and values alternate here: 10241 goes with 10246, 10242 with 10247 and 10243 with
    // 10248. The captions get their keys below; the values are filled by HandleLinkCreatorMessage
    // for a value1 of 5, 7 and 8.
    edit.Label(10240, "ELDstSpaceCaption");
    for (const int id : {10241, 10246, 10242, 10247, 10243, 10248})
        edit.ValueFont(id);
    edit.Label(10241, "MinValueTextCaption");
    edit.Label(10242, "MaxValueTextCaption");
    edit.LabelAndTip(10243, "WarningTextCaption", "WarningTextCaptionToolTip");
    edit.Group("Purify Colors", "ELExceptionsBox");
    // DLPureCMYCheckBox is also the key of 10445 on page 2, so a changed translation shows in both
    // places.
    for (const auto& [id, key] : {std::pair{10249, "ELPureBlackCheckBox"},
                                  {10250, "ELPureGrayCheckbox"},
                                  {10251, "ELDuplexCheckbox"},
                                  {10252, "ELTriplexCheckbox"},
                                  {10253, "DLPureCMYCheckBox"},
                                  {10254, "DLPureRGBCheckBox"},
                                  {10255, "ELPurePrimariesCheckbox"},
                                  {10256, "ELPureSecondariesCheckbox"},
                                  {10258, "ELExceptionRangeCaption"}})
        edit.Label(id, key);

    const PageTexts editSave = page(5);
    editSave.LabelAndTip(10294, "ELSaveProfileNameCaption", "ELSaveProfileNameCaptionToolTip");
    editSave.LabelAndTip(10296, "ELProfileFormatCaption", "ELProfileFormatCaptionToolTip");
    editSave.LabelAndTip(10298, "ELProfileSizeCaption", "ELProfileSizeCaptionToolTip");
    ProfileSizes(editSave, 10299);
    EmbedProfiles(editSave, 10302);
    edit.Tip(10232, "ELSrcColorSpaceToolTip");
    edit.Tip(10234, "ELDstColorSpaceToolTip");
    edit.DefaultLabel(10228, "FitWidthCheck", "Fit to width");
    edit.DefaultTip(10228, "FitWidthCheckTip", "Resize the chart to fit the width");

    const PageTexts measurement = page(6);
    measurement.LabelAndTip(10261, "LoadButton", "ICCLoadButtonToolTip");
    measurement.Label(10262, "MeasureButton");
    // The layout runs after the label is set, because a translated text may need more room than
    // the one the button was built with.
    measurement.Control(10262).Layout(0);
    // The partner edition gets no measure button on this page. The button 10533 on page 13 uses
    // the same key but is not touched by this condition.
    if (IsPartner())
    {
        measurement.Control(10262).Enable(false);
        measurement.Show(10262, false);
    }
    measurement.LabelAndTip(10263, "ICCSettingsCaption", "ICCSettingsCaptionToolTip");
    measurement.LabelAndTip(10265, "ICCEditModeButton", "ICCEditModeButtonToolTip");
    measurement.HintFont(10267);
    measurement.Control(10266).Enable(false);
    measurement.DefaultLabel(10274, "FitWidthCheck", "Fit to width");
    measurement.DefaultTip(10274, "FitWidthCheckTip", "Resize the chart to fit the width");
    measurement.DefaultLabel(10275, "ShowReferenceCheck", "Show reference");
    measurement.DefaultTip(10275, "ShowReferenceCheckTip",
                           "Switch between showing/hiding reference data");

    const PageTexts cmyk = page(7);
    // Read in the struct's order, 10474 to 10476 are brightener, correction and viewing, and the
    // lower ids 10470 and 10471 come last as compression and chroma.
    ProfileModeHead(
        cmyk, {10277, 10279, 10280, 10474, 10475, 10476, 10470, 10471, "ICCRenameModeButton"});
    cmyk.Group("Black-Generation", "ICCBlackGenerationBox");
    cmyk.Label(10482, "MultvEradeMode");
    cmyk.Items(10483, {"Strong", "Smooth", "SparseInks", "OnlyCMYK"});
    cmyk.LabelAndTip(10484, "ICCBlackGenerationCaption", "ICCBlackGenerationCaptionToolTip");
    // UCR is 1 here but 2 in list 10405 of page 2, which has a separator in second place.
    cmyk.Items(10485, {"Auto", "UCR", "GCR", "MinK", "MaxK"});
    cmyk.Label(10486, "GCRAmount");
    cmyk.Group("Black-Point", "BlackpointCaption");
    for (const auto& [id, key] : {std::pair{10489, "BlackStartCaption"},
                                  {10492, "BlackWidthCaption"},
                                  {10497, "ICCBlackpointCaption"},
                                  {10499, "TACCaption"},
                                  {10502, "BlackTACCaption"},
                                  {10505, "MaxBlackCaption"},
                                  {10508, "CustomBlackCaption"}})
        cmyk.Label(id, key);
    cmyk.Items(10498, {"Auto", "Balance-CMY", "Custom"});
    cmyk.HintFont(10510);
    cmyk.Item(10282, 0, "General");
    cmyk.Item(10282, 1, "ICCBlackGenerationBox");
    ViewingConditions(cmyk, 10477);
    cmyk.Group("Highlights", "Highlights");
    cmyk.Items(10479, {"Default", "First Printed Tone"});

    const PageTexts rgb = page(8);
    // Page 8 gets its shared head and viewing conditions here; its two check boxes for pure black
    // and pure gray follow with the save page's texts.
    ProfileModeHead(
        rgb, {10320, 10322, 10323, 10330, 10331, 10332, 10324, 10325, "ICCRGBRenameModeButton"});
    ViewingConditions(rgb, 10333);

    const PageTexts printerSave = page(9);
    printerSave.LabelAndTip(10218, "ICCSaveProfileNameCaption", "ICCSaveProfileNameCaptionToolTip");
    printerSave.LabelAndTip(10220, "ICCProfileFormatCaption", "ICCProfileFormatCaptionToolTip");
    printerSave.LabelAndTip(10222, "ICCProfileSizeCaption", "ICCProfileSizeCaptionToolTip");
    printerSave.Label(10225, "ICCCMYKOnlyOption");
    printerSave.Tip(10225, "ICCCMYKOnlyOptionToolTip", " ");
    // Each row brings its own page number, since the CMYK page 7 and the RGB page 8 have the same
    // pair of check boxes under different ids and keys.
    for (const auto& [n, id, key, tip] :
         {std::tuple{7, 10495, "ICCPureBlackCheckbox", "ICCPureBlackCheckboxToolTip"},
          {8, 10328, "ICCRGBPureBlackCheckbox", "ICCRGBPureBlackCheckboxToolTip"},
          {7, 10496, "ICCPureGrayCheckbox", "ICCPureGrayCheckboxToolTip"},
          {8, 10329, "ICCRGBPureGrayCheckbox", "ICCRGBPureGrayCheckboxToolTip"}})
    {
        page(n).Label(id, key);
        page(n).Tip(id, tip, " ");
    }
    ProfileSizes(printerSave, 10223);

    page(13).Label(10533, "MeasureButton");
    page(13).Label(10532, "LoadButton");
    page(14).PlainItem(10565, 0, "Test");
    page(14).Item(10568, 0, "Auto", "Auto");
    // The key is "Man" and the default text "Manual"; the neighbouring entries use one word for
    // both.
    page(14).Item(10568, 1, "Man", "Manual");
    page(14).Item(10568, 2, "DigitalPrint", "DigitalPrint");
    const PageTexts reprofilerSave = page(15);
    // The entries go in before the loop below reads the list's value. A negative value is taken as
    // nothing chosen and becomes 0; a value of 0 or more is left alone.
    ProfileSizes(reprofilerSave, 10579);
    // No message of the model chooses them: the first items until the user picks others.
    for (const int id : {10577, 10579})
        if (reprofilerSave.Control(id).GetValue() < 0) reprofilerSave.Control(id).SetValue(0);
    // The re-optimiser's report is not offered by this edition.
    reprofilerSave.Show(10580, false);

    const PageTexts inkProfiles = page(10);
    inkProfiles.Label(10363, "PVProfileCaption");
    inkProfiles.Label(10365, "PVModeCaption");
    inkProfiles.LabelAndTip(10367, "PVEditModeButton", "PVEditModeButtonToolTip");
    const PageTexts ink = page(11);
    ink.Label(10336, "PVMode2Caption");
    ink.Label(10338, "PVRenameModeButton");
    ink.Label(10339, "PVDeleteModeButton");
    ink.Label(10341, "Method");
    // The position chosen is sent as it stands with VhInkSaveMethod, and the model's value is set
    // the same way, so Standard has to stay 0 and Extreme 3.
    ink.Items(10341, {"Standard", "Advanced", "Maximum", "Extreme"});
    ink.Group("Total Amount of Colour", "PVTACBox");
    ink.Label(10342, "dDLBlackGenerationCaption");
    // The order is tied to the ink limit's modes: 0 is automatic, 1 the user's own total and 2 the
    // profile's. SendInkLimit turns these positions into words for the model, with entry 1
    // becoming BalanceCMY, so moving an entry here would send the wrong word.
    ink.Items(10343, {"Auto", "Custom", "Profile"});
    ink.Item(10344, 2, "PVTACCaption");
    ink.Group("Ink-Saving", "PVInkSaveBox");
    ink.LabelAndTip(10348, "PVInkSavingCaption", "PVInkSavingCaptionToolTip");
    ink.LabelAndTip(10351, "PVBlackStartCaption", "PVBlackStartCaptionToolTip");
    ink.LabelAndTip(10354, "PVBlackWidthCaption", "PVBlackWidthCaptionToolTip");
    ink.Group("Exceptions", "PVExceptionsBox");
    // The first three rows are the preserve options, in the order of bits 0, 1 and 2 of
    // VhInkSaveOptions.
    for (const auto& [id, key] : {std::pair{10357, "PVPreserve0Black"},
                                  {10359, "PVPreserveSkinTones"},
                                  {10358, "PVPreserveSecondaries"},
                                  {10360, "PVCustomExceptions"},
                                  {10361, "PVCustomExceptionsEditBtn"}})
        ink.Label(id, key);
    ink.HintFont(10347);
    const PageTexts inkSave = page(12);
    inkSave.LabelAndTip(10368, "DLSaveProfileNameCaption", "DLSaveProfileNameCaptionToolTip");
    inkSave.LabelAndTip(10370, "DLProfileFormatCaption", "DLProfileFormatCaptionToolTip");
    inkSave.LabelAndTip(10372, "DLProfileSizeCaption", "DLProfileSizeCaptionToolTip");
    ProfileSizes(inkSave, 10373);
    EmbedProfiles(inkSave, 10375);
    SharedCheck(ink, 10340);

    const PageTexts match = page(16);
    for (const auto& [id, key] :
         {std::pair{10303, "dCMSrcFileInfo"}, {10309, "dCMProfileInfo"}, {10316, "dCMSaveInfo"}})
    {
        match.HeadingFont(id);
        match.Label(id, key);
    }
    // The boxes are searched for by their layout labels and then given an empty text; the three
    // bold labels set above serve as the headings.
    for (const char* group : {"Choose image", "Choose profile", "Save image"})
        match.PlainGroup(group, "");
    match.HintFont(10307);
    match.Label(10307, "dCMEmbeddedProfileCaption");
    match.HintFont(10308);
    match.Plain(10308, "-");
    match.Label(10304, "dCMSrcFileBtn");
    match.Label(10310, "dCMProfile1");
    match.Label(10313, "dCMProfile2");
    match.Items(10312, {"Perceptual", "Relative Colorimetric", "Saturation",
                        "Absolute Colorimetric", "Blackpoint Compensation"});
    match.Label(10315, "dCMEmbedProfile");
}

void VhwxPelto3Dlg::SetValidators()
{
    // These values index the array of validators below, so both lists need the same order and
    // length.
    enum Rule
    {
        kSigned20,
        kPercent,
        kInkTotal,
        kInteger,
        kCMYK,
        kLab
    };
    const auto made = [](const char* pattern)
    {
        VhwxRegExValidator validator(true, nullptr);
        // With both flags set, pasted text is checked against the pattern as well as typed
        // changes.
        validator.SetStyle(VhwxRegExValidator::kCheckChanges | VhwxRegExValidator::kCheckPastes);
        validator.SetRegEx(pattern);
        return validator;
    };
    // An optional minus, then 0 to 19 or 20. "-7", "15" and "-20" match; "21", "+5" and "05" do
    // not.
    const VhwxRegExValidator signed20 = made("^\\-?([1]?[0-9]{1}|20)$");
    // One or two digits, or exactly 100: "7" and "07" match, "101" does not.
    const VhwxRegExValidator percent = made("^([0-9]{1,2}|100)$");
    // Leading zeros are allowed: "007" is 7.
    const VhwxRegExValidator inkTotal = made("^([0-3]?[0-9]?[0-9]|400)$");
    const VhwxIntegerValidator integer(false);
    const VhwxFormatCMYKValidator cmyk;
    const VhwxFormatLabValidator lab;
    // The pointers refer to validators that live in this call, so the array must not be kept
    // beyond it. The last entry is not used by the table below but by the closing loop, which
    // covers eight ids from each start: 2101 to 2108 and 2301 to 2308.
    const wxValidator* const rules[] = {&signed20, &percent, &inkTotal, &integer, &cmyk, &lab};

    struct Field
    {
        int page;
        int id;
        Rule rule;
    };
    // The page stands in each row because ids repeat between pages. The field 10346 on page 11
    // takes an ink total up to 400, the same upper limit that ShowInkLimit clamps to; the three
    // fields after it end at 100.
    static const Field kFields[] = {
        {8, 10327, kSigned20}, {8, 10334, kInteger},  {7, 10473, kSigned20}, {7, 10478, kInteger},
        {7, 10488, kPercent},  {7, 10491, kPercent},  {7, 10494, kPercent},  {7, 10507, kPercent},
        {7, 10501, kInkTotal}, {7, 10504, kInkTotal}, {7, 10509, kCMYK},     {11, 10346, kInkTotal},
        {11, 10350, kPercent}, {11, 10353, kPercent}, {11, 10356, kPercent}, {2, 10396, kPercent},
        {2, 10399, kSigned20}, {2, 10465, kPercent},  {2, 10408, kPercent},  {2, 10411, kPercent},
        {2, 10414, kPercent},  {2, 10417, kPercent},  {2, 10422, kPercent},  {2, 10433, kPercent},
        {2, 10427, kInkTotal}, {2, 10435, kCMYK},     {4, 10260, kPercent},
    };
    // Resolves a page as TranslateControls does, with the same fallback to the whole window, but
    // returns the window itself.
    const auto root = [this](int n) -> wxWindow*
    {
        if (m_PageBook && size_t(n) < m_PageBook->GetPageCount())
            return m_PageBook->GetPage(size_t(n));
        return this;
    };
    // The rule picks the validator by index: the row for 10260 on page 4 has kPercent, which is 1,
    // and so gets the second entry of the array.
    for (const Field& field : kFields)
        VhwxControlProxy(root(field.page), field.id).SetValidator(*rules[field.rule]);
    // The colour tables of the main window's layout.
    for (const int first : {2101, 2301})
        for (int id = first; id < first + 8; ++id)
            VhwxControlProxy(this, id).SetValidator(*rules[kLab]);
}
