/*
 * Keeps one set of colour patches as a matrix with a column per patch and carries out the UI's
 * commands on it. HandleMessage dispatches the messages; a file, an image, a profile conversion, a
 * paste or an edit reaches the set through SetColors, which brings keywords, pane and command
 * states in line, and PushUndo then records the result. Undo and Redo pass through SetColors too,
 * but record nothing. The picked colour and the delta window are shared by all colour windows,
 * while the spectrum and calculator windows belong to a single one. Results go back as messages
 * through SendToUI.
 */
#include "VhAppColorWindow.h"

#include "VhAppColorCalcWindow.h"
#include "VhAppColorDeltaWindow.h"
#include "VhAppSpectrumWindow.h"
#include "VhApplication.h"
#include "VhChartFile.h"
#include "VhColorChart.h"
#include "VhColorTools.h"
#include "VhColorTrafo.h"
#include "VhColorValues.h"
#include "VhColors.h"
#include "VhCommandNames.h"
#include "VhError.h"
#include "VhFile.h"
#include "VhFileKind.h"
#include "VhGlobalData.h"
#include "VhICCProfile.h"
#include "VhLanguage.h"
#include "VhObjectMgr.h"
#include "VhObjectPtr.h"
#include "VhPatchInfo.h"
#include "VhPhotoShopImageResource.h"
#include "VhPixMap.h"
#include "VhPixMapTools.h"
#include "VhProfileColorants.h"
#include "VhSystem.h"
#include "VhTrafo.h"

#include <algorithm>

namespace
{
constexpr int32_t kColorWindowOpen = 3010;
constexpr int32_t kColorWindowReload = 10;
constexpr int32_t kColorWindowSpectrumCommand = 4690;
constexpr int32_t kColorWindowAllChannels = 4460;
constexpr int32_t kColorWindowLastChannel = 4468;
constexpr uint32_t kColorWindowCreator = VhMakeColorType('V', 'h', 'p', 'k');
constexpr uint32_t kColorWindowNamedClass = VhMakeColorType('n', 'm', 'c', 'l');
const char* const kColorWindowClass = "VhAppColorWindow";
const char* const kColorWindowKind = "AppColorWindow";
const char* const kColorWindowRowLength = "LGOROWLENGTH";

// One picked colour for the whole process, created on first use. A pick in one window is therefore
// the reference for the differences shown in the others.
VhVector& ColorWindowPicked()
{
    static VhVector picked;
    return picked;
}

// Returns the pointer by reference, so that Attach can store a new window in it and GetDeltaWindow
// can reset it to null once that window is gone.
VhAppColorDeltaWindow*& ColorWindowDelta()
{
    static VhAppColorDeltaWindow* delta = nullptr;
    return delta;
}

// Exact comparison without tolerance. Type and size are compared first, so the same numbers in
// another colour type count as another colour and the loop stays within both vectors.
bool ColorWindowSameColor(const VhVector& a, const VhVector& b)
{
    if (a.GetSize() != b.GetSize() || a.GetType() != b.GetType()) return false;
    for (int32_t i = 0; i < a.GetSize(); ++i)
        if (a.GetValue(i) != b.GetValue(i)) return false;
    return true;
}

// A copy of the set with one more column, the patch at index duplicated.
VhMatrix ColorWindowWithInserted(const VhMatrix& colors, int32_t index)
{
    const int32_t count = colors.GetCols();
    VhMatrix out(colors.GetRows(), count + 1, colors.GetType());
    for (int32_t c = 0; c <= count; ++c)
    {
        // With columns A B C and index 1 the sources are 0, 1, 1, 2, giving A B B C. With index 3,
        // one past the end, min() turns 3 into 2 and the last patch is doubled: A B C C. The set
        // needs at least one column; InsertPatch handles the empty set before it calls this.
        const int32_t from = c <= index ? std::min(c, count - 1) : c - 1;
        out.SetColumn(c, colors.GetColumn(from));
    }
    return out;
}
} // namespace

// Names and colours are matched to the last channels of the image: with 6 channels and 2 names,
// name 0 goes to channel 4 and name 1 to channel 5. If there are more names than channels, the
// negative indices become 0. Nothing is written when the two resource lists differ in length,
// since they are read in parallel.
void VhWriteImageChannelInfo(VhDataBase* keywords, VhPixMap& pixmap)
{
    const VhPhotoShopImageResource* resources = pixmap.GetImageResources();
    if (!VhIsNColorType(pixmap.GetColorType()) || !resources) return;
    const VhRefArray<VhPhotoShopDisplayInfo> display = resources->GetChannelDisplayInfo();
    const VhRefArray<VhString> names = resources->GetAlphaChannelNames();
    if (display.GetCount() != names.GetCount()) return;
    for (int32_t i = 0; i < names.GetCount(); ++i)
        VhWriteChannelInfo(keywords, std::max(0, i + pixmap.GetChannelCount() - names.GetCount()),
                           names.GetAt(i), VhPhotoShopColorToVector(display.GetAt(i).color),
                           pixmap.GetColorType(), 0);
}

VhAppColorWindow::VhAppColorWindow()
    : VhCommObject(0, true), m_Pane(0, 0, 0), m_InfoColorType(VhColorTypeLab)
{
    SetPartner(GetHandle());
}

VhAppColorWindow::~VhAppColorWindow() = default;

// An openCommand of 0 stands for the default open command. The UI gets the open message before the
// title and the command states that refer to the window. With clear set, the colours are emptied
// directly, without an undo step. HandleMessage tests the read-only flag for the save commands.
void VhAppColorWindow::OpenWindow(int32_t openCommand, int32_t target, bool clear, bool readOnly)
{
    m_ReadOnly = readOnly;
    m_Pane.Bind(GetHandle(), VhColorSetData, 0);
    SendToUI(VhCommMessage(openCommand ? openCommand : kColorWindowOpen, target, GetHandle(),
                           VhString(""), 0));
    SetFileSpec(VhFileSpec(VhString("Untitled.txt")));
    if (clear)
    {
        m_Colors = VhMatrix();
        m_Pane.SetData(m_Colors, 0);
    }
    UpdateCommandStates();
}

VhMatrix VhAppColorWindow::GetColors() const
{
    return m_Colors;
}

// Puts a set into the window without recording it; callers add PushUndo where the change is to be
// undoable. Null keywords keep the present ones. Callers may pass the window's own keywords, which
// the address test spares from being copied onto themselves.
void VhAppColorWindow::SetColors(const VhMatrix& colors, const VhDataBase* keywords)
{
    if (keywords && keywords != &m_Keywords) m_Keywords = *keywords;
    VhTrimSampleKeys(&m_Keywords, colors.GetCols());
    // The stored row length is used when the caller supplies keywords or the number of patches
    // stays the same. Otherwise the layout stays 0, and the value the pane then reports is written
    // back to the keywords below.
    int32_t layout = 0;
    if (keywords || colors.GetCols() == m_Colors.GetCols())
        layout = m_Keywords.GetLong(kColorWindowRowLength, 0);
    // An N-channel type does not say what its channels look like, so the display trafo takes a
    // colour per channel from the keywords. They must be up to date before this point. For other
    // types the pane gets null, which replaces the trafo of the set before.
    VhDefaultColorTrafo* display = nullptr;
    if (VhIsNColorType(colors.GetType()))
    {
        display = new VhDefaultColorTrafo(colors.GetType(), VhColorTypeRGB);
        for (int32_t channel = 0; channel < colors.GetRows(); ++channel)
            display->SetChannelColor(channel, VhReadChannelInfo(&m_Keywords, channel));
    }
    m_Colors = colors;
    m_Pane.SetColorTrafo(display);
    m_Pane.SetData(m_Colors, layout);
    if (layout == 0) m_Keywords.SetLong(kColorWindowRowLength, m_Pane.GetLayout());
    // An empty history receives its first state here, so that the first edit has something to go
    // back to. Undo and Redo call this with a filled history and thus add no state.
    if (m_UndoColors.GetCount() == 0) PushUndo();
    UpdateCommandStates();
}

int32_t VhAppColorWindow::GetRowLength() const
{
    return m_Pane.GetLayout();
}

int32_t VhAppColorWindow::GetColumns() const
{
    return m_Pane.GetColumns();
}

VhDataBase& VhAppColorWindow::GetKeywords()
{
    return m_Keywords;
}

// Gives the window a file and a registry name no other colour window uses. The window's own entry
// is removed first, or it would collide with itself when the name stays. If "a.txt" is taken,
// "a.txt (2)" is tried, then "a.txt (3)"; only the registry name gets the number, m_File stays as
// given.
void VhAppColorWindow::SetFileSpec(const VhFileSpec& spec)
{
    m_File = spec;
    VhObjectMgr* registry = VhObjectMgr::Instance();
    registry->RemoveObject(this);
    const VhString fileName = spec.GetFileName();
    VhString name = fileName;
    for (int32_t n = 2; registry->FindAs(name, kColorWindowClass); ++n)
        name = VhString::Format("%s (%d)", fileName.CStr(), n);
    registry->Add(name, VhString(kColorWindowKind), this, false);
    TitleChanged(name);
}

// Chooses the reader by the detected kind; whatever is neither profile nor image is read as a
// chart. The recent-files entry comes last, so a file whose reading throws is not added.
void VhAppColorWindow::OpenFile(const VhFileSpec& spec)
{
    const int32_t kind = VhDetectFileKind(spec);
    if (kind == VhFileKindProfile)
        OpenProfile(spec);
    else if (VhIsImageFileType(kind))
        OpenImage(spec);
    else
    {
        VhColorChart chart;
        chart.ReadFile(spec);
        SetFromChart(chart);
        SetFileSpec(spec);
    }
    AddRecentFile(spec);
}

void VhAppColorWindow::SetFromImage(VhPixMap& pixmap, int32_t x, int32_t y, int32_t width,
                                    int32_t height)
{
    // One negative size is enough to select the whole image, and x and y are then ignored.
    // OpenImage uses this with -1, -1.
    const bool whole = width < 0 || height < 0;
    VhMatrix colors;
    // The device values belong to the set being replaced; kept, they could be saved beside patches
    // they do not describe.
    m_ChartDevice = VhMatrix();
    m_Keywords.RemoveAll();
    VhDataBase grid;
    // Corners: top left, bottom right, top right, bottom left.
    if (whole)
        VhSamplePixMap(colors, pixmap, 0, &grid, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    else
        VhSamplePixMap(colors, pixmap, 0, &grid, -1, -1, x, y, x + width, y + height, x + width, y,
                       x, y + height);
    VhWriteImageChannelInfo(&m_Keywords, pixmap);
    // The row length is the sampler's "Height". It has to be in the keywords before SetColors,
    // which reads the layout from them; 0 leaves the layout to the pane.
    m_Keywords.SetLong(kColorWindowRowLength, grid.GetLong("Height", 0));
    SetColors(colors, &m_Keywords);
    PushUndo();
}

// Does nothing here; SetFileSpec calls it with the registered name, which may carry a number.
void VhAppColorWindow::TitleChanged(const VhString&) {}

// Reads the file as chart text without detecting its kind, and adds no recent-files entry.
void VhAppColorWindow::ReadTextFile(const VhFileSpec& spec)
{
    VhFile file(spec, VhFileModeRead);
    SetFromText(file.ReadToString());
    SetFileSpec(spec);
}

void VhAppColorWindow::OpenImage(const VhFileSpec& spec)
{
    VhObjectPtr<VhPixMap> pixmap(VhPixMap::CreateForFile(spec), true);
    if (!pixmap.Get())
        VH_THROW_MSG(VhPtrInvalid, ("No image reader for " + spec.GetFileName()).CStr());
    pixmap->Read(spec, nullptr);
    SetFromImage(*pixmap, 0, 0, -1, -1);
    SetFileSpec(spec);
}

// A profile has two uses. One of the named colour class, or any profile while the window is empty,
// supplies patches like a chart; otherwise it converts the patches already there. In both cases
// m_File stays, so a later Save still goes to the earlier file.
void VhAppColorWindow::OpenProfile(const VhFileSpec& spec)
{
    VhObjectPtr<VhICCProfile> profile(new VhICCProfile, true);
    profile->ReadFile(spec, VhICCReadAll);
    if (profile->GetHeader().deviceClass == kColorWindowNamedClass || m_Colors.GetCols() == 0)
    {
        VhColorChart chart;
        VhReadChartFile(chart, spec);
        SetFromChart(chart);
        return;
    }
    ConvertWithProfile(*profile);
}

void VhAppColorWindow::SetFromText(const VhString& text)
{
    VhColorChart chart;
    chart.ReadText(text, 0);
    SetFromChart(chart);
}

// Takes CIE values first, then device values, then whatever data the chart has. A chart without
// colours leaves the window and its history untouched.
void VhAppColorWindow::SetFromChart(const VhColorChart& chart)
{
    VhMatrix colors = chart.GetData(VhColorClassCIE);
    if (colors.GetCols() == 0) colors = chart.GetData(VhColorClassDevice);
    if (colors.GetCols() == 0) colors = chart.GetData(0);
    if (colors.GetCols() == 0) return;
    m_ChartDevice = VhMatrix();
    if (VhColorTypeClass(colors.GetType()) != VhColorClassDevice)
    {
        // Device values of the same patches are kept beside the shown ones, so that SaveFile can
        // write both. They are taken only with an equal patch count, because the columns are
        // matched by index.
        const VhMatrix device = chart.GetData(VhColorClassDevice);
        if (device.GetCols() == colors.GetCols()) m_ChartDevice = device;
    }
    SetColors(colors, &chart.GetKeywords());
    PushUndo();
}

void VhAppColorWindow::AddRecentFile(const VhFileSpec& spec)
{
    if (VhApplication* application = VhGetApplication())
        application->HandleMessage(
            VhCommMessage(VhAddRecentFile, application->GetHandle(), 0, spec.GetPath(), 0));
}

// The direction follows from the set. Device colours need a profile of a compatible space and go
// to the connection space: RGB patches with an RGB profile become Lab. CIE colours go the other
// way through a device profile: Lab patches with a CMYK profile become CMYK. If the profile's own
// colour space is a CIE space, CIE colours run in the forward direction. Each direction reads its
// own rendering setting, with 0 and 3 as the defaults.
void VhAppColorWindow::ConvertWithProfile(VhICCProfile& profile)
{
    const VhColorType setType = m_Colors.GetType();
    const VhColorType space = VhColorType(profile.GetHeader().colorSpace);
    const VhColorType pcs = VhColorType(profile.GetHeader().pcs);
    const bool device = VhColorTypeClass(setType) == VhColorClassDevice;
    bool toDevice = false;
    if (device && !VhColorTypesCompatible(space, setType))
        VH_THROW_MSG(VhWrongDataType, "The profile's colour space does not fit the colours");
    if (!device && VhColorTypeClass(space) != VhColorClassCIE)
    {
        if (VhColorTypeClass(pcs) != VhColorClassCIE)
            VH_THROW_MSG(VhWrongDataType, "The profile's connection space is no CIE space");
        toDevice = true;
    }
    VhObjectPtr<VhTrafo> trafo;
    if (toDevice)
        trafo = VhObjectPtr<VhTrafo>(profile.CreatePCSToDeviceTrafo(VhGlobalDataGetLong(
                                         "ColorWindowPCSToDCSRendering", 0, true)),
                                     true);
    else
        trafo =
            VhObjectPtr<VhTrafo>(profile.CreateDeviceToPCSTrafo(
                                     VhGlobalDataGetLong("ColorWindowDCSToPCSRendering", 3, true),
                                     VhICCOwnTables, nullptr),
                                 true);
    // Written before SetColors, which builds the display of an N-channel result from the keywords.
    VhWriteColorantsToChart(&m_Keywords, profile, toDevice);
    VhMatrix result = trafo->ApplyMatrix(VhConvertColorMatrix(trafo->GetSrcType(), m_Colors));
    // The connection space may be another CIE space such as XYZ; colours that came from a device
    // are brought to Lab in either case.
    if (device && VhColorTypeClass(result.GetType()) == VhColorClassCIE)
        result = VhConvertColorMatrix(VhColorTypeLab, result);
    SetColors(result, &m_Keywords);
    PushUndo();
}

// Writes a patch image or a chart, depending on the kind detected for the target. Saving does not
// change m_File; HandleMessage does that for Save As.
void VhAppColorWindow::SaveFile(const VhFileSpec& spec)
{
    if (VhIsImageFileType(VhDetectFileKind(spec)))
    {
        VhObjectPtr<VhPixMap> pixmap(VhPixMap::CreateForFile(spec), true);
        if (!pixmap.Get())
            VH_THROW_MSG(VhPtrInvalid, ("No image writer for " + spec.GetFileName()).CStr());
        VhMakePatchImage(*pixmap, m_Colors, GetRowLength());
        pixmap->Write(spec, nullptr);
    }
    else
    {
        VhColorChart chart;
        // A chart gets device values beside the shown ones where they are known: those read with
        // the chart, else the oldest undo state. 24 RGB patches converted to Lab are thus saved as
        // RGB and Lab. After one is deleted, 23 no longer matches 24 and only Lab is written.
        if (m_ChartDevice.GetCols() > 0 && m_ChartDevice.GetCols() == m_Colors.GetCols() &&
            VhColorTypeClass(m_Colors.GetType()) != VhColorClassDevice)
            chart.AddData(m_ChartDevice, false);
        else if (m_UndoColors.GetCount() > 0)
        {
            const VhMatrix& oldest = m_UndoColors.PeekAt(0);
            if (VhColorTypeClass(oldest.GetType()) == VhColorClassDevice &&
                VhColorTypeClass(m_Colors.GetType()) == VhColorClassCIE &&
                oldest.GetCols() == m_Colors.GetCols())
                chart.AddData(oldest, false);
        }
        chart.AddData(m_Colors, false);
        chart.MergeKeywords(&m_Keywords);
        chart.WriteFile(spec);
    }
    AddRecentFile(spec);
}

// Closes the window's own spectrum and calculator windows first; the delta window stays, as other
// colour windows use it too. Release must remain the last step, since the messages before it still
// need the handle.
void VhAppColorWindow::Close()
{
    if (VhAppSpectrumWindow* spectrum = GetSpectrumWindow())
        SendToUI(VhCommMessage(VhCloseWindow, spectrum->GetHandle(), 0, VhString(""), 0));
    if (VhAppColorCalcWindow* calculator = GetCalculatorWindow())
        SendToUI(VhCommMessage(VhCloseWindow, calculator->GetHandle(), 0, VhString(""), 0));
    VhObjectMgr::Instance()->RemoveObject(this);
    SendToUI(VhCommMessage(VhCloseWindow, GetHandle(), 0, VhString(""), 0));
    Release();
}

// With three states and index 1, both commands are enabled; at index 0 only Redo, at index 2 only
// Undo. An empty history with index -1 disables both.
void VhAppColorWindow::UpdateUndoState()
{
    const bool undo = m_UndoIndex > 0;
    const bool redo = m_UndoIndex + 1 < m_UndoColors.GetCount();
    SendToUI(VhCommMessage(VhSupportsCommand, GetHandle(), VhUndo, VhString(undo ? "1" : "0"), 0));
    SendToUI(VhCommMessage(VhSupportsCommand, GetHandle(), VhRedo, VhString(redo ? "1" : "0"), 0));
}

void VhAppColorWindow::SendInfo()
{
    SendToUI(VhCommMessage(VhColorSetInfo, GetHandle(), 0, GetInfoText(), 0));
}

void VhAppColorWindow::UpdateCommandStates()
{
    const VhString spectral(VhIsSpectralColorType(m_Colors.GetType()) ? "1" : "0");
    SendToUI(VhCommMessage(VhSupportsCommand, GetHandle(), VhColorSetInfo, spectral, 0));
    SendToUI(
        VhCommMessage(VhSupportsCommand, GetHandle(), kColorWindowSpectrumCommand, spectral, 0));
    SendInfo();
}

// Builds "label: space values (name, coverage, difference)" and also hands the patch's colour to
// the open calculator and delta windows, so a call is more than a query. Without a label it
// returns the summary, and those windows keep their colour.
VhString VhAppColorWindow::GetInfoText()
{
    VhPatchInfo info;
    VhMakePatchInfo(info, m_Selection, m_Colors, m_InfoColorType, ColorWindowPicked(), &m_Keywords);
    if (info.label.IsEmpty()) return info.summary;
    const VhVector color = m_Colors.GetColumn(m_Selection);
    if (VhAppColorCalcWindow* calculator = GetCalculatorWindow()) calculator->SetColor(color);
    if (VhAppColorDeltaWindow* delta = GetDeltaWindow()) delta->SetSample(color, true);
    // The translation key has "_" in place of "/"; the name itself serves as the fallback text.
    const VhString key = info.colorSpace.Replace(VhString("/"), VhString("_"));
    const VhString space = VhLanguage::GetInstance()->Translate(key, info.colorSpace);
    VhString line = info.label + ": " + space + " " + info.values;
    VhString extras;
    // Empty parts are left out with their comma: a name and a difference without coverage give "
    // (name, difference)", and three empty parts give no brackets.
    for (const VhString* extra : {&info.name, &info.coverage, &info.difference})
    {
        if (extra->IsEmpty()) continue;
        if (!extras.IsEmpty()) extras += ", ";
        extras += *extra;
    }
    if (!extras.IsEmpty()) line += " (" + extras + ")";
    return line;
}

void VhAppColorWindow::SetSelection(int32_t index)
{
    m_Selection = index;
    SendInfo();
}

// Picks the patch's colour as the reference, or clears the reference when it already equals that
// colour. The comparison is by value, so another patch of the same colour clears it too.
// SetSelection comes last, so that the info line is built with the new reference.
void VhAppColorWindow::SelectPatch(int32_t index)
{
    if (index >= 0 && index < m_Colors.GetCols())
    {
        const VhVector color = m_Colors.GetColumn(index);
        SetPickedColor(ColorWindowSameColor(ColorWindowPicked(), color) ? VhVector() : color);
    }
    if (VhAppColorDeltaWindow* delta = GetDeltaWindow())
        delta->SetReference(ColorWindowPicked(), true);
    if (GetSpectrumWindow() && index >= 0)
        ShowInSpectrumWindow(index >= m_Colors.GetCols() ? 0 : index);
    SetSelection(index);
}

// A spectral patch is sent as Lab, three values in place of a whole spectrum. SetPatchColor
// accepts three values for such a patch in return.
void VhAppColorWindow::SendPatchColor(int32_t index)
{
    if (index < 0 || index >= m_Colors.GetCols()) return;
    VhVector color = m_Colors.GetColumn(index);
    if (VhIsSpectralColorType(color.GetType())) color = VhConvertColor(VhColorTypeLab, color);
    SendToUI(VhCommMessage(VhColorSelection, GetHandle(), index,
                           VhFormatColor(color, nullptr, VhFormatColorWithName), 3));
}

void VhAppColorWindow::SetPatchColor(int32_t index, const VhString& text)
{
    if (index < 0 || index >= m_Colors.GetCols()) return;
    const VhColorType type = m_Colors.GetType();
    VhVector color = VhParseColor(type, text, true);
    const VhVector old = m_Colors.GetColumn(index);
    // Three values typed for a spectral patch are taken as Lab and turned into a spectrum with the
    // help of the patch's old one.
    if (VhIsSpectralColorType(type) && color.GetSize() == 3)
    {
        color.SetType(VhColorTypeLab);
        VhVector spectrum;
        color = VhColorToSpectrum(spectrum, old, color);
    }
    else if (VhColorTypesCompatible(color.GetType(), type))
        color = VhConvertColor(type, color);
    // Checked before anything is changed, so a text that does not fit leaves the set and the
    // history as they were. A CMYK set has four rows and refuses a colour of three values.
    if (color.GetSize() != m_Colors.GetRows())
        VH_THROW_MSG(VhWrongDataType, "The text is no colour of the window's colour type");
    VhMatrix colors = m_Colors;
    colors.SetColumn(index, color);
    CommitEdit(colors);
}

void VhAppColorWindow::DeletePatch(int32_t index)
{
    if (index < 0 || index >= m_Colors.GetCols()) return;
    VhMatrix colors = m_Colors;
    colors.RemoveColumn(index);
    // The device values are matched to the patches by column, and this no longer holds once a
    // column is removed.
    m_ChartDevice = VhMatrix();
    CommitEdit(colors);
}

// An empty window starts with one white RGB patch. Otherwise a copy of the patch at index is
// inserted, and an index outside 0 to count appends at the end. A clipboard colour of the set's
// type and size replaces the copy; any other clipboard content leaves it.
void VhAppColorWindow::InsertPatch(int32_t index)
{
    const int32_t count = m_Colors.GetCols();
    if (count == 0)
    {
        VhMatrix white(3, 1, VhColorTypeRGB);
        white.Fill(255);
        SetColors(white, nullptr);
        PushUndo();
        return;
    }
    if (index < 0 || index > count) index = count;
    m_ChartDevice = VhMatrix();
    VhMatrix colors = ColorWindowWithInserted(m_Colors, index);
    const VhVector clipboard = VhParseColor(0, VhSystem::GetClipboardText(), false);
    if (clipboard.GetType() == m_Colors.GetType() && clipboard.GetSize() == m_Colors.GetRows())
        colors.SetColumn(index, clipboard);
    CommitEdit(colors);
}

void VhAppColorWindow::CopyPatch(int32_t index)
{
    if (index < 0 || index >= m_Colors.GetCols()) return;
    VhSystem::SetClipboardText(
        VhFormatColor(m_Colors.GetColumn(index), nullptr, VhFormatColorWithName));
}

// Outside the set this appends through InsertPatch, which reads the clipboard itself and ignores a
// text that does not fit. On an existing patch the same text makes SetPatchColor throw.
void VhAppColorWindow::PastePatch(int32_t index)
{
    if (index < 0 || index >= m_Colors.GetCols())
        InsertPatch(m_Colors.GetCols());
    else
        SetPatchColor(index, VhSystem::GetClipboardText());
}

void VhAppColorWindow::SetRowLength(int32_t value)
{
    m_Pane.SetLayout(value);
}

// The chart text holds keywords and colours, the form PasteColors reads back. An empty set gives
// an empty text, not a chart of keywords alone.
VhString VhAppColorWindow::ColorsAsText() const
{
    if (m_Colors.GetCols() == 0) return VhString("");
    VhColorChart chart;
    chart.MergeKeywords(&m_Keywords);
    chart.AddData(m_Colors, false);
    return chart.WriteToString();
}

void VhAppColorWindow::CopyColors()
{
    if (m_Colors.GetCols() == 0) return;
    VhSystem::SetClipboardText(ColorsAsText());
}

// An empty window takes the pasted chart with its keywords. A filled one keeps its own and appends
// only matching colours: any CIE type for a CIE set, else exactly the set's type. If nothing was
// taken, neither the history nor the file name changes.
void VhAppColorWindow::PasteColors()
{
    if (!VhSystem::HasClipboardText()) return;
    VhColorChart chart;
    chart.ReadText(VhSystem::GetClipboardText(), 0);
    bool taken = false;
    m_ChartDevice = VhMatrix();
    if (m_Colors.GetCols() == 0)
    {
        const VhMatrix colors = chart.GetData(0);
        if (colors.GetCols() > 0)
        {
            SetColors(colors, &chart.GetKeywords());
            taken = true;
        }
    }
    else
    {
        const VhColorType own = m_Colors.GetType();
        const VhMatrix colors =
            chart.GetData(VhColorTypeClass(own) == VhColorClassCIE ? VhColorClassCIE : own);
        if (colors.GetCols() > 0)
        {
            AppendColors(colors);
            taken = true;
        }
    }
    if (!taken) return;
    PushUndo();
    // The mixed set is no longer the file's content, so a following Save does not go to the
    // earlier file.
    SetFileSpec(VhFileSpec(VhString("Untitled.txt")));
}

// The null keeps the keywords while the patches go. The empty set is recorded as a state, so Undo
// brings the patches back.
void VhAppColorWindow::ClearColors()
{
    m_ChartDevice = VhMatrix();
    SetColors(VhMatrix(), nullptr);
    PushUndo();
}

// The types may differ within one class: 6 XYZ colours added to 24 Lab patches are converted to
// Lab and fill columns 24 to 29. Another class is refused before anything changes. The caller
// records the undo step.
void VhAppColorWindow::AppendColors(const VhMatrix& colors)
{
    if (colors.GetCols() == 0) return;
    const VhColorType own = m_Colors.GetType();
    if (VhColorTypeClass(colors.GetType()) != VhColorTypeClass(own))
        VH_THROW_MSG(VhColorErr, "The pasted colours are of another kind than the window's");
    VhObjectPtr<VhDefaultColorTrafo> converter(new VhDefaultColorTrafo(colors.GetType(), own),
                                               true);
    const int32_t count = m_Colors.GetCols();
    VhMatrix joined = m_Colors;
    joined.Resize(m_Colors.GetRows(), count + colors.GetCols());
    for (int32_t c = 0; c < colors.GetCols(); ++c)
    {
        VhVector converted;
        converter->ConvertColor(converted, own, colors.GetColumn(c));
        joined.SetColumn(count + c, converted);
    }
    SetColors(joined, &m_Keywords);
}

// Restores colours and keywords together, since row length and channel colours are kept in the
// keywords. The state left behind stays in the history for Redo.
void VhAppColorWindow::Undo()
{
    if (m_UndoIndex <= 0) return;
    --m_UndoIndex;
    SetColors(m_UndoColors.PeekAt(m_UndoIndex), &m_UndoKeywords.PeekAt(m_UndoIndex));
    UpdateUndoState();
}

void VhAppColorWindow::Redo()
{
    if (m_UndoIndex + 1 >= m_UndoColors.GetCount())
    {
        VhSystem::Beep(1);
        return;
    }
    ++m_UndoIndex;
    SetColors(m_UndoColors.PeekAt(m_UndoIndex), &m_UndoKeywords.PeekAt(m_UndoIndex));
    UpdateUndoState();
}

// Records the present colours and keywords, so it must follow the change. States beyond the index
// are dropped first: with four states and index 1, states 2 and 3 go, the new one becomes state 2
// and Redo has nothing left. The two lists run in parallel and must be changed together.
void VhAppColorWindow::PushUndo()
{
    if (m_UndoIndex >= 0)
        while (m_UndoColors.GetCount() > m_UndoIndex + 1)
        {
            m_UndoColors.RemoveLast();
            m_UndoKeywords.RemoveLast();
        }
    m_UndoColors.Append(m_Colors);
    m_UndoKeywords.Append(m_Keywords);
    m_UndoIndex = m_UndoColors.GetCount() - 1;
    UpdateUndoState();
}

// Takes the newest state off the history without touching the shown colours. The index moves to
// the newest remaining state, or to -1 when none is left.
void VhAppColorWindow::PopUndo()
{
    if (m_UndoColors.GetCount() > 0)
    {
        m_UndoColors.RemoveLast();
        m_UndoKeywords.RemoveLast();
    }
    m_UndoIndex = m_UndoColors.GetCount() - 1;
    UpdateUndoState();
}

void VhAppColorWindow::SendText()
{
    SendToUI(VhCommMessage(VhColorSetText, GetHandle(), 0, ColorsAsText(), 0));
}

// The window can be closed on its own, which would leave the stored pointer dangling. The registry
// is asked about the address before any use, and a stale pointer becomes null. Code that uses
// m_SpectrumWindow directly must have called this first.
VhAppSpectrumWindow* VhAppColorWindow::GetSpectrumWindow()
{
    if (m_SpectrumWindow && !VhCommObject::IsRegistered(m_SpectrumWindow))
        m_SpectrumWindow = nullptr;
    return m_SpectrumWindow;
}

VhAppColorCalcWindow* VhAppColorWindow::GetCalculatorWindow()
{
    if (m_CalculatorWindow && !VhCommObject::IsRegistered(m_CalculatorWindow))
        m_CalculatorWindow = nullptr;
    return m_CalculatorWindow;
}

const VhVector& VhAppColorWindow::GetPickedColor()
{
    return ColorWindowPicked();
}

void VhAppColorWindow::SetPickedColor(const VhVector& color)
{
    ColorWindowPicked() = color;
}

// The same test for the shared pointer; the reference makes the reset count for every colour
// window.
VhAppColorDeltaWindow* VhAppColorWindow::GetDeltaWindow()
{
    VhAppColorDeltaWindow*& delta = ColorWindowDelta();
    if (delta && !VhCommObject::IsRegistered(delta)) delta = nullptr;
    return delta;
}

// Hands the pane the unchanged colours and row length again, needed after a change of monitor or
// channel.
void VhAppColorWindow::UpdatePane()
{
    m_Pane.SetData(m_Colors, GetRowLength());
}

// Common end of the patch edits, which work on a copy of the set. SetColors has to come first,
// because PushUndo records the members and not the argument.
void VhAppColorWindow::CommitEdit(const VhMatrix& colors)
{
    SetColors(colors, &m_Keywords);
    PushUndo();
}

// The caller must have made sure that the spectrum window exists and that patch is not negative;
// only the upper end is tested here.
void VhAppColorWindow::ShowInSpectrumWindow(int32_t patch)
{
    if (patch >= m_Colors.GetCols())
        VH_THROW_MSG(VhIndexError, "No patch of that number for the spectrum window");
    VhPatchInfo info;
    VhMakePatchInfo(info, patch, m_Colors, m_InfoColorType, ColorWindowPicked(), &m_Keywords);
    m_SpectrumWindow->SetSpectrum(patch, m_Colors.GetColumn(patch), info.label);
}

void VhAppColorWindow::HandleSelection(int32_t patch, int32_t subCommand, const VhString& text)
{
    switch (subCommand)
    {
    case 0:
        SetSelection(patch);
        break;
    case 1:
        SelectPatch(patch);
        break;
    case 2:
        SendPatchColor(patch);
        break;
    case 3:
        // Sub-command 3 works both ways: an empty text asks for the patch's colour, any other text
        // sets it.
        if (text.IsEmpty())
            SendPatchColor(patch);
        else
            SetPatchColor(patch, text);
        break;
    case 4:
        DeletePatch(patch);
        break;
    case 5:
        InsertPatch(patch);
        break;
    case 6:
        // A cut: the copy must precede the deletion, after which the index addresses the next
        // patch.
        CopyPatch(patch);
        DeletePatch(patch);
        break;
    case 7:
        CopyPatch(patch);
        break;
    case 8:
        PastePatch(patch);
        break;
    case 9:
        // Creates the window when there is none or the former one was closed. A negative patch
        // only opens it.
        if (!GetSpectrumWindow())
        {
            m_SpectrumWindow = new VhAppSpectrumWindow();
            m_SpectrumWindow->Show();
        }
        if (patch >= 0) ShowInSpectrumWindow(patch);
        break;
    default:
        break;
    }
}

// Kind 1 opens the calculator of this window, kind 2 the delta window shared by all. One that is
// already open is left as it is. A new delta window gets the picked colour at once, as it may have
// been picked earlier.
void VhAppColorWindow::Attach(int32_t kind)
{
    if (kind == 1 && !GetCalculatorWindow())
    {
        m_CalculatorWindow = new VhAppColorCalcWindow();
        m_CalculatorWindow->Open();
    }
    if (kind == 2 && !GetDeltaWindow())
    {
        VhAppColorDeltaWindow* delta = new VhAppColorDeltaWindow();
        ColorWindowDelta() = delta;
        delta->Open();
        delta->SetReference(ColorWindowPicked(), true);
    }
}

// The copy starts a history of its own. It gets the same file, but since this window holds the
// name, "a.txt" is registered as "a.txt (2)"; a Save in the copy writes to the same file.
void VhAppColorWindow::Duplicate()
{
    VhAppColorWindow* copy = new VhAppColorWindow();
    copy->OpenWindow(0, 0, true, false);
    copy->SetColors(m_Colors, &m_Keywords);
    copy->PushUndo();
    copy->SetFileSpec(m_File);
}

// Commands handled here return 0, others go to the base class. An error in a called method leaves
// by exception, before the steps that follow it.
int32_t VhAppColorWindow::HandleMessage(const VhCommMessage& message)
{
    const int32_t command = message.GetCommand();
    const int32_t value1 = message.GetValue1();
    const int32_t value2 = message.GetValue2();
    const VhString text = message.GetText();
    switch (command)
    {
    case VhOpen:
        if (message.GetTarget() == GetHandle()) OpenFile(VhFileSpec(text));
        break;
    case VhSave:
        if (m_ReadOnly) break;
        m_File.SetCreator(kColorWindowCreator);
        SaveFile(m_File);
        break;
    case VhSaveAs:
    case VhSaveCopyAs:
    {
        if (m_ReadOnly) break;
        VhFileSpec spec(text);
        spec.SetCreator(kColorWindowCreator);
        SaveFile(spec);
        // Only Save As makes the new file the window's own, and only once it has been written;
        // Save Copy As keeps name and file.
        if (command == VhSaveAs) SetFileSpec(spec);
        break;
    }
    case kColorWindowReload:
        OpenFile(m_File);
        break;
    case VhDuplicate:
        Duplicate();
        break;
    case VhCut:
        CopyColors();
        ClearColors();
        break;
    case VhCopyMsg:
        CopyColors();
        break;
    case VhPaste:
        PasteColors();
        break;
    case VhClear:
        ClearColors();
        break;
    case VhUndo:
        Undo();
        break;
    case VhRedo:
        Redo();
        break;
    case VhCloseWindow:
        Close();
        break;
    case VhWindowMoved:
        // The pane is refreshed only when SetMonitor reports true, not at every move.
        if (m_Pane.SetMonitor(value1)) UpdatePane();
        break;
    case VhColorSetInfo:
        if (value1 == 1)
        {
            m_InfoColorType = uint32_t(value2);
            SendInfo();
        }
        break;
    case VhColorSelection:
        HandleSelection(value1, value2, text);
        break;
    case VhColorSetText:
        // A value of 1 asks for the set as text; otherwise the text replaces the set as a chart.
        if (value1 == 1)
            SendText();
        else
            SetFromText(text);
        break;
    case VhColorAttach:
        Attach(value1);
        break;
    case VhViewChannelMode:
        m_Pane.SetChannelMode(-1);
        UpdatePane();
        break;
    default:
        if (command >= kColorWindowAllChannels && command <= kColorWindowLastChannel)
        {
            // The command range maps to channel numbers from -1: 4460 gives -1, 4461 gives 0 and
            // 4468 gives 7.
            m_Pane.SetChannel(command - kColorWindowAllChannels - 1);
            UpdatePane();
            break;
        }
        return VhCommObject::HandleMessage(message);
    }
    return 0;
}
