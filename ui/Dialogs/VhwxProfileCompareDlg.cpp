/*
 * Shows how two gamuts relate, from one tab-separated text of keys and values. The constructor
 * builds picture and layout with fixed window ids, and ShowComparison fills the cells by those
 * ids. It takes the volumes from the text, expresses each as a percentage of the others, and picks
 * a verdict from a table of thresholds. ShowComparison can be called again, as it rewrites every
 * cell it is responsible for.
 */
#include "VhwxProfileCompareDlg.h"

#include "ProfileCompareLayout.h"
#include "VhLanguage.h"
#include "VhRefArray.h"
#include "VhwxControlProxy.h"
#include "VhwxPictures.h"

#include <wx/font.h>
#include <wx/statbmp.h>

namespace
{
// The value after the first token equal to the key; empty when the key is missing or last.
VhString GamutComparisonValue(const VhRefArray<VhString>& tokens, const char* key)
{
    // With the tokens "Name1", "A", "Volume1", "812,5" the key "Volume1" gives "812,5".
    for (int32_t i = 0; i < tokens.GetCount(); ++i)
        if (tokens.GetAt(i) == key)
            return i + 1 < tokens.GetCount() ? tokens.GetAt(i + 1) : VhString();
    return VhString();
}

// A volume in either decimal notation; 0 when it holds no number.
double GamutComparisonVolume(const VhRefArray<VhString>& tokens, const char* key)
{
    // The comma becomes a point before the conversion, so "812,5" and "812.5" both give 812.5.
    return GamutComparisonValue(tokens, key).ReplaceChar(',', '.').ToDouble();
}

// The order of the rules matters: the strict pair comes before the looser one, and rules for both
// gamuts before rules for one. The last rule asks for nothing, so a search always ends with a
// verdict.
struct GamutVerdictRule
{
    // The least share of the union each gamut must fill, from 0 to 1; 0 sets no condition.
    double sample, reference;
    const char* key;
};
// The first rule whose thresholds both gamuts reach, each measured against the union.
const GamutVerdictRule kGamutVerdictRules[] = {
    {0.9999, 0.9999, "GamutsCoincide"},
    {0.999, 0.999, "GamutsApproximatelyCoincide"},
    {0.9999, 0.0, "SampleCoversReference"},
    {0.0, 0.9999, "ReferenceCoversSample"},
    {0.999, 0.0, "SampleApproximatelyCoversReference"},
    {0.0, 0.999, "ReferenceApproximatelyCoversSample"},
    {0.0, 0.0, "GamutsOverlap"},
};

VhString GamutPercent(double value)
{
    // Rounded to whole percent: 66.67 becomes "67%".
    return VhString::Format("%.0f%%", value);
}
} // namespace

VhwxProfileCompareDlg::VhwxProfileCompareDlg(wxWindow* parent)
    : wxDialog(parent, wxID_ANY,
               VhToWxString(VhTranslateText("Gamut Comparison", "Gamut Comparison")),
               wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE, "dialog")
{
    // The picture is there even without its file, so the layout always has its first cell.
    // A language file may name another picture.
    const wxBitmap picture = VhReadPngBitmap(
        VhToWxString(VhTranslateText("VhProfileMgrSmall.png", "VhProfileMgrSmall.png")));
    // Created before the layout runs, which places it; the dialog owns it.
    new wxStaticBitmap(this, 10094, picture.IsOk() ? picture : wxBitmap());
    ProfileCompareLayout(this, true, true);
}

void VhwxProfileCompareDlg::ShowComparison(const VhString& text)
{
    VhRefArray<VhString> tokens;
    text.Split(tokens, '\t');
    // The key is also the text shown when there is no translation.
    auto label = [this](int id, const VhString& key)
    { VhwxControlProxy(this, id).SetText(VhTranslateText(key, key)); };
    auto bold = [this](int id)
    { VhwxControlProxy(this, id).SetFont(*wxBLACK, 0, 0, wxFONTWEIGHT_BOLD); };
    auto cell = [this](int id, const VhString& value)
    { VhwxControlProxy(this, id).SetText(value); };

    label(10095, "Rendering");
    label(10097, "Sample");
    label(10099, "Reference");
    const VhString rendering = GamutComparisonValue(tokens, "Rendering");
    // The value is itself a translation key. An empty one is not looked up and clears the cell.
    cell(10096, rendering.IsEmpty() ? VhString() : VhTranslateText(rendering, rendering));
    cell(10098, GamutComparisonValue(tokens, "Name1"));
    cell(10047, GamutComparisonValue(tokens, "Name2"));
    for (const int id : {10095, 10097, 10099})
        bold(id);
    label(10101, "Lab-Units");
    label(10102, "Sample");
    label(10103, "Reference");
    label(10104, "Sample");
    label(10108, "Reference");
    label(10112, "Intersection");
    label(10116, "Union");
    for (const int id : {10100, 10101, 10102, 10103, 10104, 10108, 10112, 10116})
        bold(id);

    const double sample = GamutComparisonVolume(tokens, "Volume1");
    const double reference = GamutComparisonVolume(tokens, "Volume2");
    const double intersection = GamutComparisonVolume(tokens, "Intersection");
    const double gamutUnion = GamutComparisonVolume(tokens, "Union");
    cell(10105, VhString::Format("%.0f", sample));
    cell(10106, "100%");
    const char* verdict = "";
    // Each of the four volumes is a divisor below or a figure in the table, so one missing or zero
    // volume turns the comparison into dashes.
    if (sample > 0 && reference > 0 && intersection > 0 && gamutUnion > 0)
    {
        // With sample 800, reference 1000, intersection 600 and union 1200, the percentages are 80
        // and 125 for the gamuts, 75 and 60 for the intersection, 150 and 120 for the union.
        cell(10107, GamutPercent(sample * 100 / reference));
        cell(10109, VhString::Format("%.0f", reference));
        cell(10110, GamutPercent(reference * 100 / sample));
        cell(10111, "100%");
        cell(10113, VhString::Format("%.0f", intersection));
        cell(10114, GamutPercent(intersection * 100 / sample));
        cell(10115, GamutPercent(intersection * 100 / reference));
        cell(10117, VhString::Format("%.0f", gamutUnion));
        cell(10118, GamutPercent(gamutUnion * 100 / sample));
        cell(10119, GamutPercent(gamutUnion * 100 / reference));
        // The volumes above give shares of 0.67 and 0.83, which only the last rule accepts:
        // "GamutsOverlap". A sample equal to the union with a reference at 0.9 of it gives
        // "SampleCoversReference".
        const double s = sample / gamutUnion;
        const double r = reference / gamutUnion;
        for (const GamutVerdictRule& rule : kGamutVerdictRules)
            if (s >= rule.sample && r >= rule.reference)
            {
                verdict = rule.key;
                break;
            }
    }
    else
        for (const int id : {10107, 10109, 10110, 10111, 10113, 10114, 10115, 10117, 10118, 10119})
            cell(id, "-");
    // Without a verdict the cell is emptied, so none is left from an earlier comparison.
    cell(10120, *verdict ? VhTranslateText(verdict, verdict) : VhString());
    // The texts may have changed width, so the dialog is sized anew.
    Fit();
}
