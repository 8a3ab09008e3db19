#include "VhAppProfileMgr.h"

#include "VhAppViewICCWindow.h"
#include "VhAppWindowTools.h"
#include "VhColors.h"
#include "VhCommandFactory.h"
#include "VhCommandNames.h"
#include "VhError.h"
#include "VhFileKind.h"
#include "VhGlobalData.h"
#include "VhLanguage.h"
#include "VhMessageCollector.h"
#include "VhProfileList.h"
#include "VhSystem.h"

#include <cstdlib>

namespace
{
constexpr int32_t kProfileMgrOpen = 5300;
constexpr int32_t kProfileMgrRevert = 10;
constexpr int32_t kProfileMgrInspector = 4980;
constexpr int32_t kProfileMgrResetFilter = 5312;
constexpr int32_t kProfileMgrSmooth = 12402;
constexpr const char* kProfileMgrCopyright = "Copyright (c) Pelto3 colour engine.";

void OpenProfileMgrFromDispatcher(const VhCommMessage&)
{
    VhOpenWindowModel(new VhAppProfileMgrWindow(),
                      [](VhAppProfileMgrWindow& model) { model.OpenWindow(); });
}

VhCommandRegistration g_ProfileMgrCommand(kProfileMgrOpen, &OpenProfileMgrFromDispatcher);

// The shown form of version, flags, manufacturer and model: 8 hexadecimal digits.
uint32_t ProfileMgrHexField(const VhString& text)
{
    return uint32_t(std::strtoul(text.CStr(), nullptr, 16));
}
} // namespace

VhAppProfileMgrWindow::VhAppProfileMgrWindow()
    : VhCommObject(0, true), m_Profile(new VhICCProfile(), true)
{
    SetPartner(GetHandle());
    m_ProfileCopyright = VhGlobalDataGetString("ProfileCopyright", kProfileMgrCopyright, false);
    m_ProfileCreator = VhGlobalDataGetString("ProfileCreator", "VnHt", false);
    m_GamutView = VhObjectPtr<VhGamutView>(new VhGamutView(), true);
    m_GamutView->SetPartner(GetHandle());
}

VhAppProfileMgrWindow::~VhAppProfileMgrWindow() = default;

void VhAppProfileMgrWindow::SendToWindow(int32_t command, int32_t value1, const VhString& text,
                                         int32_t value2)
{
    SendToUI(VhCommMessage(command, GetHandle(), value1, text, value2));
}

void VhAppProfileMgrWindow::SendEnable(int32_t command, bool enabled, int32_t value2)
{
    SendToWindow(VhSupportsCommand, command, VhString(enabled ? "1" : "0"), value2);
}

VhCommMessage VhAppProfileMgrWindow::Ask(int32_t command, const VhString& text)
{
    VhObjectPtr<VhMessageCollector> collector(new VhMessageCollector(), true);
    SendToUI(VhCommMessage(command, 0, collector->GetHandle(), text, 0));
    return collector->GetMessage(0);
}

VhFileSpec VhAppProfileMgrWindow::RowFile(int32_t row) const
{
    if (row < 0 || row >= int32_t(m_RowFiles.size())) VH_THROW(VhIndexError);
    return m_RowFiles[size_t(row)];
}

void VhAppProfileMgrWindow::ReadProfile(const VhFileSpec& spec)
{
    VhObjectPtr<VhICCProfile> read(new VhICCProfile(), true);
    read->ReadFile(spec, VhICCReadAll);
    m_Profile = read;
}

void VhAppProfileMgrWindow::OpenWindow()
{
    SendToUI(VhCommMessage(kProfileMgrOpen, 0, GetHandle(), VhString(""), 0));
    const struct
    {
        const char* path;
        int32_t command;
    } tools[] = {{"File/Save\tCtrl-S", VhSave},    {"File/Save Copy...", VhSaveCopyAs},
                 {"Edit/Copy\tCtrl-C", VhCopyMsg}, {"Edit/Cut\tCtrl-X", VhCut},
                 {"Edit/Paste\tCtrl-V", VhPaste},  {"Edit/Delete", VhDelete}};
    for (const auto& tool : tools)
        SendToWindow(VhAddTool, tool.command, VhString(tool.path));
    InitChoices();
    UpdateWindow();
}

void VhAppProfileMgrWindow::UpdateWindow()
{
    const VhICCHeader& header = m_Profile->GetHeader();
    const uint32_t deviceClass = header.deviceClass;
    const bool link = deviceClass == VhFourCC("link");
    const bool printer = deviceClass == VhFourCC("prtr");
    const bool monitor = deviceClass == VhFourCC("mntr");
    SendChartList();
    SendEnable(VhProfileMgrProfileReport, link || monitor || printer);
    SendEnable(VhProfileMgrCalcPreviewProfile,
               link || (printer && VhIsNColorType(header.colorSpace)));
    SendEnable(VhConvertToGrayProfile, printer && VhColorTypeChannels(header.colorSpace) > 2);
    SendEnable(kProfileMgrSmooth, deviceClass != VhFourCC("nmcl"));
    SendEnable(VhProfileMgrReferenceProfile, printer || monitor);

    SendHeaderInfo();
    SendColorantTable(VhFourCC("clrt"));
    SendColorantTable(VhFourCC("clot"));
    ShowChart();
    UpdateGamutView();
    SendOutputIntent();
    SendLinkProfiles();

    const struct
    {
        int32_t command;
        const VhRefArray<VhFileSpec>* list;
    } candidates[] = {{5329, &m_SourceCandidates},
                      {5330, &m_DestinationCandidates},
                      {5331, &m_PdfxSources},
                      {5332, &m_ColorantTableSources},
                      {5333, &m_ColorantOutTableSources}};
    for (const auto& candidate : candidates)
    {
        SendToWindow(candidate.command, -1, VhString(""));
        for (int32_t i = 0; i < candidate.list->GetCount(); ++i)
            SendToWindow(candidate.command, i, candidate.list->PeekAt(i).GetFileName());
    }

    SendToWindow(VhProfileMgrDeviceClassFilter, m_Filter.classChoice, VhString(""),
                 m_Filter.invertClass);
    SendToWindow(VhProfileMgrDCSFilter, m_Filter.colorSpaceChoice, VhString(""),
                 m_Filter.invertColorSpace);
    SendToWindow(VhProfileMgrPCSFilter, m_Filter.pcsChoice, VhString(""), m_Filter.invertPcs);
    SendToWindow(VhProfileMgrOtherFilter, m_Filter.otherKind, VhString(""), m_Filter.invertOther);
    SendEnable(VhSave, m_Modified);
}

void VhAppProfileMgrWindow::OpenByPath(const VhString& path)
{
    const VhFileSpec spec(path);
    VhProfileListMgr* list = VhProfileListMgr::Instance();
    if (list->FindProfile(spec) < 0)
    {
        if (VhDetectFileKind(spec) != VhFileKindProfile) return;
        m_ExtraFiles.Append(spec);
        list->AddProfile(spec);
    }
    if (spec.GetPath() != m_ProfileSpec.GetPath())
    {
        // The open profile's changes are saved or dropped before another file takes its name,
        // so that they can never be written over that file.
        SaveProfile(true, VhString());
        SetModified(false);
    }
    m_ProfileSpec = spec;
    RebuildList(true, false);
    UpdateWindow();
}

void VhAppProfileMgrWindow::EditHeader(int32_t field, const VhString& text)
{
    VhICCHeader& header = m_Profile->GetHeader();
    switch (field)
    {
    case 2:
        header.cmm = text.ToFourCC();
        break;
    case 3:
        header.version = ProfileMgrHexField(text);
        break;
    case 4:
        header.deviceClass = text.ToFourCC();
        break;
    case 5:
        header.colorSpace = text.ToFourCC();
        break;
    case 6:
        header.pcs = text.ToFourCC();
        break;
    case 9:
        header.platform = text.ToFourCC();
        break;
    case 10:
        header.flags = ProfileMgrHexField(text);
        break;
    case 11:
        header.manufacturer = ProfileMgrHexField(text);
        break;
    case 12:
        header.model = ProfileMgrHexField(text);
        break;
    case 14:
        header.renderingIntent = uint32_t(text.ToLong());
        break;
    case 16:
        header.creator = text.ToFourCC();
        break;
    case 18:
        m_Profile->SetDescriptionTag(text);
        break;
    case 19:
        m_Profile->SetCopyrightTag(text);
        break;
    default:
        return;
    }
    SetModified(true);
}

void VhAppProfileMgrWindow::OpenInspectors(const VhString& rows)
{
    for (const int32_t row : CurrentRows(rows))
    {
        const VhFileSpec spec = RowFile(row);
        // The inspector's window holds its one reference; 1101 releases it.
        VhOpenWindowModel(new VhAppViewICCWindow("ICC View"),
                          [&spec](VhAppViewICCWindow& inspector)
                          {
                              inspector.OpenWindow();
                              inspector.HandleMessage(
                                  VhCommMessage(VhOpen, inspector.GetHandle(), 0, spec.GetPath()));
                          });
    }
}

void VhAppProfileMgrWindow::ChooseReference(int32_t row, const VhString& text)
{
    if (row >= 0 && row < int32_t(m_FilteredIndices.size()))
    {
        SetReferenceProfile(RowFile(row));
        SetReferenceShown(true);
        return;
    }
    if (row != -1)
    {
        SetReferenceShown(false);
        return;
    }
    if (!text.IsEmpty())
    {
        SetReferenceProfile(VhFileSpec(text));
    }
    else if (!m_ReferenceSpec.HasFileName())
    {
        VhObjectPtr<VhMessageCollector> collector(new VhMessageCollector(), true);
        SendToUI(VhCommMessage(VhSelectLoadFile, 0, collector->GetHandle(),
                               VhString("Select File\tUntitled.icc\tICC Files (*.icc)|*.icc"), 0));
        if (collector->GetCount() > 0 && collector->GetMessage(0).GetValue1() > 0)
            SetReferenceProfile(VhFileSpec(collector->GetMessage(0).GetText()));
    }
    SetReferenceShown(m_ReferenceSpec.HasFileName());
}

int32_t VhAppProfileMgrWindow::HandleMessage(const VhCommMessage& message)
{
    const int32_t value1 = message.GetValue1();
    const int32_t value2 = message.GetValue2();
    const VhString text = message.GetText();
    const auto rebuild = [this]
    {
        RebuildList(true, false);
        UpdateWindow();
    };
    // A row that the window names together with its file's path is checked by the path: the
    // rows may have been rebuilt since the user clicked. -3 when no row shows that file now.
    const auto namedRow = [&]
    {
        if (value1 < 0 || text.IsEmpty()) return value1;
        const int32_t row = CurrentRow(VhProfileRowRef{value1, true, text});
        return row >= 0 ? row : -3;
    };
    switch (message.GetCommand())
    {
    case VhOpen:
        if (message.GetTarget() == 0) OpenByPath(text);
        break;
    case VhSave:
        SaveProfile(false, VhString());
        break;
    case VhSaveCopyAs:
        SaveProfile(false, text);
        RebuildList(true, true);
        UpdateWindow();
        break;
    case kProfileMgrRevert:
        if (!m_ProfileSpec.HasFileName()) break;
        if (m_Modified &&
            Ask(VhAskYesNo, VhTranslateText("Discard Changes?", "Discard Changes?")).GetValue1() !=
                1)
            break;
        ReadProfile(m_ProfileSpec);
        SetModified(false);
        UpdateWindow();
        break;
    case VhCloseWindow:
        VhCloseWindowModel(this);
        break;
    case kProfileMgrInspector:
        OpenInspectors(text);
        break;
    case VhProfileMgrSelectProfile:
        if (value1 == -2)
        {
            OpenByPath(text);
            break;
        }
        {
            const int32_t row = namedRow();
            if (row == -3) break;
            SelectProfile(row, row != m_SelectedIndex, value2);
            UpdateWindow();
            break;
        }
    case VhProfileMgrDelete:
        DeleteProfiles(text);
        rebuild();
        break;
    case VhProfileMgrLaunchFile:
        for (const int32_t row : CurrentRows(text))
            VhSystem::ShowInExplorer(RowFile(row));
        break;
    case VhProfileMgrDeviceClassFilter:
        m_Filter.classChoice = value1;
        m_Filter.invertClass = value2;
        rebuild();
        break;
    case VhProfileMgrDCSFilter:
        m_Filter.colorSpaceChoice = value1;
        m_Filter.invertColorSpace = value2;
        rebuild();
        break;
    case VhProfileMgrPCSFilter:
        m_Filter.pcsChoice = value1;
        m_Filter.invertPcs = value2;
        rebuild();
        break;
    case VhProfileMgrOtherFilter:
        if (m_Filter.otherKind == 0 && value1 == 0) break;
        m_Filter.otherKind = value1;
        m_Filter.invertOther = value2;
        m_Filter.otherText = text;
        rebuild();
        break;
    case VhProfileMgrAutoFilter:
    {
        const int32_t row = namedRow();
        if (row == -3) break;
        AutoFilter(row);
        rebuild();
        break;
    }
    case kProfileMgrResetFilter:
        m_Filter.Reset();
        rebuild();
        break;
    case VhProfileMgrProfileInfo:
        EditHeader(value1, text);
        break;
    case VhProfileMgrSrcProfile:
    case VhProfileMgrDstProfile:
    {
        const bool source = message.GetCommand() == VhProfileMgrSrcProfile;
        const VhRefArray<VhFileSpec>& candidates =
            source ? m_SourceCandidates : m_DestinationCandidates;
        const VhString path = value1 < 0 ? text : candidates.GetAt(value1).GetPath();
        (source ? m_LinkSourcePath : m_LinkDestinationPath) = path;
        SetModified(true);
        break;
    }
    case VhProfileMgrOutputConditionIdentifier:
        SetInfoValue("OutputConditionIdentifier", text);
        break;
    case VhProfileMgrOutputCondition:
        SetInfoValue("OutputCondition", text);
        break;
    case VhProfileMgrRegistry:
        SetInfoValue("Registry", text);
        break;
    case VhProfileMgrPDFXInfo:
        SetInfoValue("PDFXInfo", text);
        break;
    case VhProfileMgrCreateColorantTable:
        CreateColorantTable(uint32_t(value2));
        break;
    case VhProfileMgrReferenceProfile:
        if (value1 >= 0)
        {
            if (const int32_t row = namedRow(); row != -3) ChooseReference(row, VhString());
            break;
        }
        ChooseReference(value1, text);
        break;
    case VhUpdateICCProfiles:
        RebuildList(true, true);
        SelectProfile(m_SelectedIndex, false, 0);
        UpdateWindow();
        break;
    case kProfileMgrSmooth:
        SmoothProfile(value2);
        break;
    case VhProfileMgrColorantName:
        SetColorantName(value1, uint32_t(value2), text);
        break;
    case VhProfileMgrColorantValue:
        SetColorantValue(value1, uint32_t(value2), text);
        break;
    case VhProfileMgrLoadColorantTable:
    {
        const VhRefArray<VhFileSpec>& sources = uint32_t(value2) == VhFourCC("clot")
                                                    ? m_ColorantOutTableSources
                                                    : m_ColorantTableSources;
        LoadColorantTable(uint32_t(value2), value1 < 0 ? VhFileSpec(text) : sources.GetAt(value1));
        break;
    }
    case VhProfileMgrImportPDFX:
        ImportOutputIntent(value1 < 0 ? text : m_PdfxSources.GetAt(value1).GetPath());
        break;
    case VhProfileMgrProfileReport:
        ReportCommand(value1, value2, text);
        break;
    case VhProfileMgrCurve:
        m_ChartIndex = value1;
        ShowChart();
        break;
    case VhProfileMgrDuplicate:
        DuplicateProfiles(text);
        UpdateWindow();
        break;
    case VhProfileMgrCalcPreviewProfile:
    {
        const int32_t row = namedRow();
        if (row < 0 || row >= int32_t(m_RowFiles.size())) break;
        MakePreviewProfile(RowFile(row),
                           PreferenceFlag("PrefsProfileOptions/DoOverwritePreviews", false));
        break;
    }
    case VhConvertToGrayProfile:
        if (const int32_t row = namedRow(); row >= 0 && row < int32_t(m_RowFiles.size()))
            MakeGrayProfile(RowFile(row));
        break;
    default:
        break;
    }
    return 0;
}
