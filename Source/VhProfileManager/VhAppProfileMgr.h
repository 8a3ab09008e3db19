#pragma once

#include "VhCommObject.h"
#include "VhFileSpec.h"
#include "VhGamutView.h"
#include "VhICCProfile.h"
#include "VhObjectPtr.h"
#include "VhRefArray.h"
#include "VhString.h"

#include <cstdint>

class VhColorantTableTag;
class VhICCProfilePrtr;
class VhICCTag;
class VhTrafo;
#include <vector>

// The filter of the profile manager's list: device class, colour space, PCS and one further
// condition, each of which can be inverted.
struct VhProfileFilter
{
    // Back to the values after construction.
    void Reset() { *this = VhProfileFilter(); }

    int32_t classChoice = 0;
    int32_t colorSpaceChoice = 0;
    int32_t pcsChoice = 0;
    // 1 file name, 2 creator, 3 manufacturer, 4 date, 5 monitor profiles, 6 private information.
    int32_t otherKind = 1;
    int32_t invertClass = 0;
    int32_t invertColorSpace = 0;
    int32_t invertPcs = 0;
    int32_t invertOther = 0;
    VhString otherText;
};

// A row named by the window: its number then and, when the window knew it, the file it showed.
struct VhProfileRowRef
{
    int32_t row = 0;
    // The token had digits; a token without them counts as row 0.
    bool number = true;
    VhString path;
};

// The model of the profile manager window: the installed profiles through a filter, the open
// profile's header, colorant tables, link ends and gamut, its edits and saving, and the deletion
// of profiles. It talks to its window only by messages addressed with its own handle.
class VhAppProfileMgrWindow : public VhCommObject
{
public:
    VhAppProfileMgrWindow();
    ~VhAppProfileMgrWindow() override;

    int32_t HandleMessage(const VhCommMessage& message) override;

    void OpenWindow();
    void UpdateWindow();

    // The list and its maintenance.
    void InitChoices();
    void RebuildList(bool sendRows, bool rescan);
    // A row outside the list closes the profile. Action 1 also opens the file with its
    // application, 2 shows it in the file manager.
    void SelectProfile(int32_t row, bool askToSave, int32_t action);
    void AutoFilter(int32_t row);
    // A row list: decimal row numbers at blanks and line ends (a token without digits is row 0,
    // marked as no number), or lines of a row and the path of its file after a tab, so that a
    // command acts on the file the user clicked even when the rows were rebuilt since.
    static std::vector<VhProfileRowRef> ParseRowRefs(const VhString& text);
    // The row that shows the named file now: the named row while it still does, else the one
    // that does, -1 when none does; without a path the row as named.
    int32_t CurrentRow(const VhProfileRowRef& ref) const;
    // The current rows of a row list, in its order, rows whose file is no longer shown left out.
    std::vector<int32_t> CurrentRows(const VhString& text) const;
    // Trashes the files of the rows; rows out of range, tokens without digits and repeats are
    // ignored.
    void DeleteProfiles(const VhString& rows);
    bool MatchesFilter(int32_t listIndex);
    void SendProfileList();

    // The information panels.
    void SendHeaderInfo();
    void SendColorantTable(uint32_t signature);
    void SendLinkProfiles();
    void UpdateGamutView();
    void SetReferenceProfile(const VhFileSpec& spec);
    void SetReferenceShown(bool shown);

    // Editing and saving.
    void SetModified(bool modified);
    // Bits 1, 2, 4: 'A2B0' to 'A2B2'; 256, 512, 1024: 'B2A0' to 'B2A2'; 0 every one.
    void SmoothProfile(int32_t flags);
    VhString GetInfoValue(const VhString& key, const VhString& defaultValue);
    void SetInfoValue(const VhString& key, const VhString& value);
    void StoreLinkProfiles();
    // A colorant table for the channels of channelType holding pcsType values: with reuse a
    // fitting table of the profile, else the solids of the profile (an output profile) or of the
    // installed profile at the link's end, else black. One reference for the caller.
    VhColorantTableTag* BuildColorantTable(VhColorType pcsType, VhICCProfile& profile,
                                           uint32_t signature, VhColorType channelType, bool reuse);
    // 'clrt' or 'clot', built from the open profile and added to it.
    void CreateColorantTable(uint32_t signature);
    // With ask only a modified profile is saved, and only on the user's yes. A path saves a copy
    // there, named by its file name.
    void SaveProfile(bool ask, const VhString& path);

    // The quality report of a profile, optionally against a reference, into the output's file
    // kind (no name: a PDF in the documents folder); open hands it to its application.
    // Uses no window state: the batch profiler's workers call it too.
    static void WriteProfileReport(const VhFileSpec& profileSpec, const VhFileSpec& referenceSpec,
                                   const VhFileSpec& outputSpec, bool open);

    // The enable states and the four PDF/X output-intent values of the open profile.
    void SendOutputIntent();
    // The values of the GTS_PDFX output intents of a PDF, or of a profile that carries them.
    void ImportOutputIntent(const VhString& path);

    // Colorant edits of the table with the signature ('clrt' or 'clot'): VhMissingICCTag without
    // it, the table's index error outside it. A value is three numbers of L*a*b*; any other
    // count changes nothing.
    void SetColorantName(int32_t index, uint32_t signature, const VhString& name);
    void SetColorantValue(int32_t index, uint32_t signature, const VhString& text);
    // A table from a CMYK TIFF with extra channels and Photoshop resources, or from a profile.
    void LoadColorantTable(uint32_t signature, const VhFileSpec& file);

    // Derived profiles written into the colour-profile folder ("_preview", "_gray"), false when
    // the user keeps an existing file; copies beside their source (" Copy"), replacing older ones.
    bool MakePreviewProfile(const VhFileSpec& profileSpec, bool overwrite);
    // The preview (simulation) profile of a profile, one reference for the caller.
    static VhICCProfilePrtr* NewPreviewProfile(VhICCProfile& source);
    bool MakeGrayProfile(const VhFileSpec& profileSpec);
    void DuplicateProfiles(const VhString& rows);

    // The chart list of the open profile and the chart of its selected entry.
    void SendChartList();
    void ShowChart();
    void DrawSpiderChart(VhTrafo* trafo);
    void DrawRampChart(VhTrafo* trafo, const VhVector& start, const VhVector& end,
                       const VhString& startLabel, const VhString& endLabel);
    void DrawGrayBalanceChart(VhTrafo* trafo);
    void DrawTVIChart(VhTrafo* trafo, const VhVector& paper, const VhVector& solid, bool visual);
    void DrawCalibrationChart(VhICCTag* tag);
    void DrawHardwareCalibrationChart(VhICCTag* tag);
    const std::vector<int32_t>& GetChartCodes() const { return m_ChartCodes; }
    int32_t GetChartIndex() const { return m_ChartIndex; }

    VhICCProfile& GetProfile() { return *m_Profile; }
    const VhFileSpec& GetProfileSpec() const { return m_ProfileSpec; }
    int32_t GetSelectedIndex() const { return m_SelectedIndex; }
    bool IsModified() const { return m_Modified; }
    const VhProfileFilter& GetFilter() const { return m_Filter; }
    const std::vector<int32_t>& GetFilteredIndices() const { return m_FilteredIndices; }
    // The file a row showed when the rows were last sent; VhIndexError outside the rows.
    VhFileSpec RowFile(int32_t row) const;
    VhGamutView* GetGamutView() const { return m_GamutView.Get(); }

private:
    void SendToWindow(int32_t command, int32_t value1, const VhString& text, int32_t value2 = 0);
    void SendEnable(int32_t command, bool enabled, int32_t value2 = 0);
    // A graph-pane message: a script, or "clear" and "show".
    void SendGraph(const VhString& script, int32_t value1 = 0);
    // The reply of a question sent with a collector; value1 of the first answer.
    VhCommMessage Ask(int32_t command, const VhString& text);
    // Reads the file into a new profile and takes it only when the read succeeds.
    void ReadProfile(const VhFileSpec& spec);
    void OpenByPath(const VhString& path);
    void EditHeader(int32_t field, const VhString& text);
    void OpenInspectors(const VhString& rows);
    void ChooseReference(int32_t row, const VhString& text);
    void FillCandidates();
    void WriteProfile(const VhFileSpec& target);
    VhColorantTableTag& ColorantTable(uint32_t signature);
    // An application preference; the default without an application.
    static VhString Preference(const VhString& path, const VhString& defaultValue);
    // "true"/"false" as the preferences dialog stores them, or 1/0.
    static bool PreferenceFlag(const VhString& path, bool defaultValue);
    // The spec of a derived profile in the colour-profile folder; asks before an existing file is
    // replaced (unless overwrite) and is false when the user declines.
    bool DerivedProfileSpec(const VhFileSpec& source, const char* suffix, bool overwrite,
                            VhFileSpec& out);
    // Description = the file name, the copyright and creator of the model; then written.
    void WriteDerivedProfile(VhICCProfile& profile, const VhFileSpec& target);
    // The report of a row (named by the text) or of a path (row < 0) as the file kind.
    void ReportCommand(int32_t row, int32_t kind, const VhString& text);

    std::vector<int32_t> m_FilteredIndices;
    // The file of each row as sent: the list manager's indices move when anyone rescans it.
    std::vector<VhFileSpec> m_RowFiles;
    VhObjectPtr<VhICCProfile> m_Profile;
    VhFileSpec m_ProfileSpec;
    VhFileSpec m_ReferenceSpec;
    int32_t m_SelectedIndex = -1;
    VhProfileFilter m_Filter;
    bool m_Modified = false;
    VhString m_LinkSourcePath;
    VhString m_LinkDestinationPath;
    bool m_ShowReference = false;
    VhRefArray<VhFileSpec> m_SourceCandidates;
    VhRefArray<VhFileSpec> m_DestinationCandidates;
    VhRefArray<VhFileSpec> m_PdfxSources;
    VhRefArray<VhFileSpec> m_ColorantTableSources;
    VhRefArray<VhFileSpec> m_ColorantOutTableSources;
    VhRefArray<VhFileSpec> m_ExtraFiles;
    VhObjectPtr<VhGamutView> m_GamutView;
    VhString m_ProfileCreator;
    VhString m_ProfileCopyright;
    std::vector<int32_t> m_ChartCodes;
    int32_t m_ChartIndex = 0;
};
