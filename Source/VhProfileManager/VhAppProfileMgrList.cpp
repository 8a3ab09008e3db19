/*
 * Turns the global profile list into the filtered rows of the window and manages what is done with
 * those rows. RebuildList runs MatchesFilter over the list, fills m_FilteredIndices and m_RowFiles
 * in step, finds the row to select and sends the result. SelectProfile loads a row's file into
 * m_Profile and refreshes the candidate lists that depend on its header. Row references from the
 * window may carry a path, which CurrentRow uses to find the row again after the list has changed.
 * DeleteProfiles works on files and leaves the rebuilding to its caller.
 */
#include "VhAppProfileMgr.h"

#include "VhColors.h"
#include "VhCommandNames.h"
#include "VhDataBase.h"
#include "VhError.h"
#include "VhMonitorMgr.h"
#include "VhProfileList.h"
#include "VhSystem.h"

#include <algorithm>
#include <array>
#include <set>

namespace
{
// Class choice c means entry c - 1, so the order must agree with the labels in InitChoices, where
// "Any" takes code 0.
constexpr std::array<uint32_t, 7> kProfileListClasses = {
    VhFourCC("scnr"), VhFourCC("prtr"), VhFourCC("mntr"), VhFourCC("link"),
    VhFourCC("spac"), VhFourCC("abst"), VhFourCC("nmcl")};

// Colour-space choices 1-3 and 5-11.
uint32_t ProfileListSpaceOfChoice(int32_t choice)
{
    switch (choice)
    {
    case 1:
        return VhFourCC("CMYK");
    case 2:
        return VhFourCC("RGB ");
    case 3:
        return VhFourCC("GRAY");
    default:
        // Choices 5 to 11 stand for 2 to 8 channels: choice 5 gives 5 - 3 = 2. The 0 marks a
        // choice without one fixed signature, such as 4.
        return choice >= 5 && choice <= 11 ? VhColorTypeNCLR(choice - 3) : 0;
    }
}

bool ProfileListClassPasses(int32_t choice, uint32_t deviceClass)
{
    // The choice must be at least 1 here, or the index would wrap round; ProfileListTest sees to
    // that.
    if (choice > 7) return true;
    return kProfileListClasses[size_t(choice - 1)] == deviceClass;
}

bool ProfileListSpacePasses(int32_t choice, uint32_t space)
{
    switch (choice)
    {
    case 4:
        return VhIsNColorType(space);
    case 12:
        return VhColorTypeChannels(space) >= 8;
    case 13:
        return VhIsCIEColorType(space);
    case 14:
        return space == VhFourCC("Lab ");
    case 15:
        return space == VhFourCC("XYZ ");
    default:
        // Choices above the known range let each space pass; the rest ask for one exact signature.
        return choice > 15 || ProfileListSpaceOfChoice(choice) == space;
    }
}

// A test of the filter: no choice passes; an invert flag negates.
template <class Test> bool ProfileListTest(int32_t choice, int32_t invert, Test test)
{
    // This comes before the inversion, so an invert flag without a choice hides nothing.
    if (choice <= 0) return true;
    const bool result = test(choice);
    return invert ? !result : result;
}

// Keeps only the characters of a date pattern.
VhString ProfileListDateChars(const VhString& text)
{
    return text.FilterChars("01234567890-:/.?* ", false);
}

// The header date in the layout the pattern is typed in.
VhString ProfileListDateText(const VhICCHeader& header, const VhString& pattern)
{
    // The separator typed decides the order of the parts: day 5 of month 3 begins 5.3. with dots,
    // 3/5/ with slashes, and ends its date in -3-5 otherwise. Day and month carry no leading
    // zeros, the time does.
    const uint16_t* d = header.date;
    if (pattern.Find(".") >= 0)
        return VhString::Format("%d.%d.%d %02d:%02d:%02d", d[2], d[1], d[0], d[3], d[4], d[5]);
    if (pattern.Find("/") >= 0)
        return VhString::Format("%d/%d/%d %02d:%02d:%02d", d[1], d[2], d[0], d[3], d[4], d[5]);
    return VhString::Format("%d-%d-%d %02d:%02d:%02d", d[0], d[1], d[2], d[3], d[4], d[5]);
}

bool ProfileListWildcard(const VhString& pattern, const VhString& candidate)
{
    // An empty side counts as a match, so a profile that has no text to compare is not filtered
    // out.
    if (pattern.IsEmpty() || candidate.IsEmpty()) return true;
    // The added stars let the pattern match anywhere in the text, and lower case on both sides
    // makes the case irrelevant.
    return candidate.ToLower().MatchesWildcard(("*" + pattern + "*").ToLower());
}

void AppendProfileListClass(VhRefArray<VhFileSpec>& out, uint32_t deviceClass, uint32_t colorSpace,
                            uint32_t pcs)
{
    VhProfileList found;
    VhProfileListMgr::Instance()->GetProfiles(&found, deviceClass, colorSpace, pcs, 0, 0, 0, 0, -1);
    // Separators are entries of the list that stand for no file, so they must not become
    // candidates.
    for (int32_t i = 0; i < found.GetCount(); ++i)
        if (!found.IsSeparator(i)) out.Append(found.GetAt(i));
}
} // namespace

bool VhAppProfileMgrWindow::MatchesFilter(int32_t listIndex)
{
    VhProfileListMgr* list = VhProfileListMgr::Instance();
    const VhICCHeader header = list->GetHeader(listIndex);
    const VhProfileFilter& f = m_Filter;
    // A profile has to pass every condition. Each one has its own invert flag, and the first
    // failure ends the test before the costlier checks below.
    if (!ProfileListTest(f.classChoice, f.invertClass,
                         [&](int32_t choice)
                         { return ProfileListClassPasses(choice, header.deviceClass); }))
        return false;
    if (!ProfileListTest(f.colorSpaceChoice, f.invertColorSpace,
                         [&](int32_t choice)
                         { return ProfileListSpacePasses(choice, header.colorSpace); }))
        return false;
    if (!ProfileListTest(f.pcsChoice, f.invertPcs,
                         [&](int32_t choice)
                         { return ProfileListSpacePasses(choice, header.pcs); }))
        return false;
    // Without a further condition its invert flag has no effect.
    if (f.otherKind <= 0) return true;

    bool result = true;
    if (f.otherKind == 5)
    {
        // The profiles the monitors show now, compared byte for byte.
        const VhString path = list->GetFileSpec(listIndex).GetPath();
        MonitorMgr& monitors = MonitorMgr::GetInstance();
        result = false;
        // The loop stops at the first monitor that uses this file.
        for (int32_t i = 0; i < monitors.GetCount() && !result; ++i)
        {
            VhFileSpec profile;
            monitors.GetProfile(i, profile, false);
            result = profile.GetPath() == path;
        }
    }
    else if (f.otherKind <= 4 && !f.otherText.IsEmpty())
    {
        VhString pattern = f.otherText;
        VhString candidate;
        switch (f.otherKind)
        {
        case 1:
            candidate = list->GetFileSpec(listIndex).GetFileName();
            break;
        case 2:
            candidate.SetFourCC(header.creator);
            break;
        case 3:
            candidate.SetFourCC(header.manufacturer);
            break;
        default:
            // The candidate is laid out from the pattern as typed. This has to come first, since
            // the next step replaces the dots and slashes that choose the layout.
            candidate = ProfileListDateText(header, pattern);
            // Zeros after a separator go, because the header date is printed without them; dots
            // and slashes then match any one character and a blank any run. Typed 5.03. becomes
            // 5?3? and finds 5.3. in the candidate.
            pattern = ProfileListDateChars(pattern.Replace("-0", "-")
                                               .Replace(":0", ":")
                                               .Replace(".0", ".")
                                               .Replace("/0", "/")
                                               .ReplaceChar('/', '?')
                                               .ReplaceChar('.', '?')
                                               .ReplaceChar(' ', '*'));
            // The candidate loses the zeros after dashes and colons too, so a time typed as 08:05
            // and a header time 08:05:00 meet as 08:5 and 08:5:0.
            candidate = ProfileListDateChars(candidate.Replace("-0", "-").Replace(":0", ":"));
            break;
        }
        result = ProfileListWildcard(pattern, candidate);
    }
    else if (f.otherKind == 6 && !f.otherText.IsEmpty())
    {
        VhObjectPtr<VhDataBase> info = list->GetInfoDataBase(listIndex);
        // A profile without info cannot meet a condition on it, though the invert flag below can
        // still turn that into a match.
        if (!info.Get())
        {
            result = false;
        }
        else
        {
            VhDataBase wanted;
            try
            {
                // A backslash followed by n in the text stands for a line break, so a single-line
                // field can hold several entries.
                wanted.ReadFromText(f.otherText.Replace("\\n", "\n"));
            }
            catch (const VhError&)
            {
                // The entries read before the fault are used.
            }
            // All wanted entries must be found, each as a part of the profile's value. A key the
            // profile lacks reads as empty text.
            for (int32_t i = 0; i < wanted.GetCount() && result; ++i)
                result = info->GetString(wanted.GetKeyAt(i), "")
                             .MatchesWildcard("*" + wanted.GetValueAt(i) + "*");
        }
    }
    return f.invertOther ? !result : result;
}

void VhAppProfileMgrWindow::SendProfileList()
{
    VhProfileListMgr* list = VhProfileListMgr::Instance();
    // Row -1 goes out ahead of the real rows, as in InitChoices, to mark the start of a new list.
    SendToWindow(VhProfileMgrAddProfile, -1, VhString(""));
    for (size_t row = 0; row < m_FilteredIndices.size(); ++row)
    {
        const int32_t index = m_FilteredIndices[row];
        const VhICCHeader header = list->GetHeader(index);
        VhString deviceClass, space, pcs;
        deviceClass.SetFourCC(header.deviceClass);
        space.SetFourCC(header.colorSpace);
        pcs.SetFourCC(header.pcs);
        // The path after the four columns lets the window name the file of a row it means.
        const VhFileSpec& file = m_RowFiles[row];
        SendToWindow(VhProfileMgrAddProfile, int32_t(row),
                     file.GetFileName() + "\t" + deviceClass + "\t" + space + "\t" + pcs + "\t" +
                         file.GetPath());
    }
    // The selection follows the rows, so that the row it names has already been sent.
    SendToWindow(VhProfileMgrSelectProfile, m_SelectedIndex, VhString(""));
    // Message 1 carries the size of the whole list and message 2 the number of rows that passed
    // the filter.
    SendToWindow(VhProfileMgrInfo, 1, VhString(""), list->GetCount());
    SendToWindow(VhProfileMgrInfo, 2, VhString(""), int32_t(m_FilteredIndices.size()));
}

void VhAppProfileMgrWindow::InitChoices()
{
    SendEnable(4980, true);
    // The position of a label is the code that the filter functions test, here and in the two
    // arrays below. Moving a label would change the meaning of a choice unless those functions
    // change with it.
    static const char* const kClasses[] = {"Any",         "Input",       "Output",   "Monitor",
                                           "Device Link", "Color Space", "Abstract", "Named"};
    static const char* const kSpaces[] = {"Any",         "CMYK",       "RGB",     "Gray",
                                          "N-Color",     "2-Color",    "3-Color", "4-Color",
                                          "5-Color",     "6-Color",    "7-Color", "8-Color",
                                          "9..15-Color", "XYZ or Lab", "Lab",     "XYZ"};
    static const char* const kOthers[] = {"No condition",
                                          "Name",
                                          "Creator",
                                          "Manufacturer",
                                          "Date",
                                          "System Profiles",
                                          "Info (internal use only)"};
    const auto sendChoices = [this](int32_t command, const char* const* labels, int32_t count)
    {
        SendToWindow(command, -1, VhString(""));
        for (int32_t code = 0; code < count; ++code)
            SendToWindow(command, code, VhString(labels[code]));
    };
    sendChoices(VhProfileMgrDeviceClassFilter, kClasses, 8);
    sendChoices(VhProfileMgrDCSFilter, kSpaces, 16);
    sendChoices(VhProfileMgrPCSFilter, kSpaces, 16);
    sendChoices(VhProfileMgrOtherFilter, kOthers, 7);
    SendToWindow(VhProfileMgrOtherFilter, 1, VhString(""));
    // The rows are built from the list as it stands, without a rescan.
    RebuildList(true, false);
}

void VhAppProfileMgrWindow::RebuildList(bool sendRows, bool rescan)
{
    VhProfileListMgr* list = VhProfileListMgr::Instance();
    // Files added by hand are put back whenever the update reports true; those that no longer
    // exist on disk are skipped.
    if (rescan && list->UpdateLocked(true))
        for (int32_t i = 0; i < m_ExtraFiles.GetCount(); ++i)
            if (VhSystem::FileExists(m_ExtraFiles.PeekAt(i)))
                list->AddProfile(m_ExtraFiles.GetAt(i));
    m_FilteredIndices.clear();
    m_RowFiles.clear();
    const int32_t count = list->GetCount();
    for (int32_t i = 0; i < count; ++i)
        if (MatchesFilter(i))
        {
            m_FilteredIndices.push_back(i);
            m_RowFiles.push_back(list->GetFileSpec(i));
        }

    // The open file is looked up by its spec, because its old row number may now belong to another
    // profile.
    const int32_t open = list->FindProfile(m_ProfileSpec);
    const auto found = std::find(m_FilteredIndices.begin(), m_FilteredIndices.end(), open);
    int32_t row = -1;
    // The open file's row comes first. With nothing selected (-2) the first row is taken. With a
    // selected row but no open file, as after a deletion, the old number is kept: if row 3 was
    // deleted, the profile that moved up into row 3 is next.
    if (open >= 0 && found != m_FilteredIndices.end())
        row = int32_t(found - m_FilteredIndices.begin());
    else if (m_SelectedIndex == -2 && !m_FilteredIndices.empty())
        row = 0;
    else if (m_SelectedIndex >= 0 && !m_ProfileSpec.HasFileName())
        row = m_SelectedIndex;
    // With no rows and no row to keep, the open profile is left as it is.
    if (!m_FilteredIndices.empty() || row >= 0)
    {
        // An open profile that the filter hides has left row at -1, which becomes the first row. A
        // kept number may lie past the end, and SelectProfile then clears the selection.
        row = std::max(row, 0);
        // The open file moved to another row is no other profile: nothing to ask about.
        const bool otherFile = row >= int32_t(m_RowFiles.size()) ||
                               m_RowFiles[size_t(row)].GetPath() != m_ProfileSpec.GetPath();
        SelectProfile(row, row != m_SelectedIndex && otherFile, 0);
    }
    // The rows are sent last because SendProfileList also reports m_SelectedIndex, which
    // SelectProfile has just set.
    if (sendRows) SendProfileList();
}

void VhAppProfileMgrWindow::SelectProfile(int32_t row, bool askToSave, int32_t action)
{
    SendToWindow(VhShowNotification, 0, VhString(""), 0);
    if (askToSave) SaveProfile(true, VhString());
    bool modified = false;
    // A row outside the list means no selection. An empty profile takes the place of the old one,
    // so m_Profile still points to an object for the header reads that follow.
    if (row < 0 || row >= int32_t(m_FilteredIndices.size()))
    {
        m_SelectedIndex = -2;
        m_ProfileSpec = VhFileSpec();
        m_Profile = VhObjectPtr<VhICCProfile>(new VhICCProfile(), true);
    }
    else
    {
        const VhFileSpec spec = RowFile(row);
        // The file is read again unless it is the open one with unsaved changes, which a new read
        // would throw away.
        if (spec.GetPath() != m_ProfileSpec.GetPath() || !m_Modified)
        {
            // The spec is set after the read, so an exception in reading does not leave it naming
            // a file that was not loaded.
            ReadProfile(spec);
            m_ProfileSpec = spec;
        }
        else
        {
            modified = true;
        }
        m_SelectedIndex = row;
    }
    FillCandidates();
    // Passing false also drops the link profiles chosen for the previous profile; with unsaved
    // changes kept, they are kept as well.
    SetModified(modified);
    if (!m_ProfileSpec.HasFileName()) return;
    if (action == 1)
    {
        try
        {
            VhSystem::ShellOpen(m_ProfileSpec);
        }
        catch (const VhError& error)
        {
            // A failure to open the file in another program is shown to the user and does not undo
            // the selection.
            SendToWindow(VhShowNotification, 0, VhString(error.GetText()), VhShowError);
        }
    }
    else if (action == 2)
    {
        VhSystem::ShowInExplorer(m_ProfileSpec);
    }
}

void VhAppProfileMgrWindow::FillCandidates()
{
    // All five lists are emptied first, so those that do not apply to the new profile stay empty.
    for (VhRefArray<VhFileSpec>* candidates :
         {&m_SourceCandidates, &m_DestinationCandidates, &m_PdfxSources, &m_ColorantTableSources,
          &m_ColorantOutTableSources})
        candidates->RemoveAll();
    const VhICCHeader& header = m_Profile->GetHeader();
    const uint32_t cs = header.colorSpace;
    const uint32_t pcs = header.pcs;
    const bool link = header.deviceClass == VhFourCC("link");
    // A link's colour space field is its input and its PCS field its output. Scanner profiles can
    // only be a source, as nothing is output through them.
    if (link)
    {
        for (const uint32_t deviceClass : {VhFourCC("prtr"), VhFourCC("mntr"), VhFourCC("scnr")})
            AppendProfileListClass(m_SourceCandidates, deviceClass, cs, 0);
        for (const uint32_t deviceClass : {VhFourCC("prtr"), VhFourCC("mntr")})
            AppendProfileListClass(m_DestinationCandidates, deviceClass, pcs, 0);
    }
    const uint32_t cmyk = VhFourCC("CMYK");
    // The profile must end in CMYK: a link through its PCS field, a printer profile through its
    // colour space.
    if ((link && pcs == cmyk) || (header.deviceClass == VhFourCC("prtr") && cs == cmyk))
    {
        AppendProfileListClass(m_PdfxSources, VhFourCC("link"), 0, cmyk);
        AppendProfileListClass(m_PdfxSources, VhFourCC("prtr"), cmyk, 0);
    }
    if (VhIsInkColorType(cs))
    {
        AppendProfileListClass(m_ColorantTableSources, VhFourCC("link"), cs, 0);
        AppendProfileListClass(m_ColorantTableSources, VhFourCC("prtr"), cs, 0);
    }
    // Only a link has an output side with inks of its own; the candidates are links that end in
    // the same space and printer profiles for it.
    if (link && VhIsInkColorType(pcs))
    {
        AppendProfileListClass(m_ColorantOutTableSources, VhFourCC("link"), 0, pcs);
        AppendProfileListClass(m_ColorantOutTableSources, VhFourCC("prtr"), pcs, 0);
    }
}

void VhAppProfileMgrWindow::AutoFilter(int32_t row)
{
    // The further condition, with its text and its invert flag, is left as the user set it.
    m_Filter.classChoice = m_Filter.colorSpaceChoice = m_Filter.pcsChoice = 0;
    m_Filter.invertClass = m_Filter.invertColorSpace = m_Filter.invertPcs = 0;
    // A negative row just resets the three choices.
    if (row < 0) return;
    // The row has to be loaded first, since the filter is taken from the header of m_Profile.
    SelectProfile(row, row != m_SelectedIndex, 0);
    const VhICCHeader& header = m_Profile->GetHeader();
    for (size_t i = 0; i < kProfileListClasses.size(); ++i)
        if (kProfileListClasses[i] == header.deviceClass) m_Filter.classChoice = int32_t(i) + 1;
    // Choice 4 yields 0 and is skipped. The loop ends before the Lab and XYZ choices, so an
    // ordinary PCS leaves pcsChoice at 0, while a link's output space can set it.
    for (int32_t choice = 1; choice <= 11; ++choice)
    {
        const uint32_t space = ProfileListSpaceOfChoice(choice);
        if (space == 0) continue;
        if (space == header.colorSpace) m_Filter.colorSpaceChoice = choice;
        if (space == header.pcs) m_Filter.pcsChoice = choice;
    }
}

std::vector<VhProfileRowRef> VhAppProfileMgrWindow::ParseRowRefs(const VhString& text)
{
    std::vector<VhProfileRowRef> refs;
    VhRefArray<VhString> lines;
    // A line may end in CR, LF or both; the empty line that a pair produces has no tokens and adds
    // nothing.
    text.Replace("\r", "\n").Split(lines, '\n');
    for (int32_t i = 0; i < lines.GetCount(); ++i)
    {
        const VhString& line = lines.PeekAt(i);
        // A line with a tab is one reference of row number and path. The cut is at the first tab,
        // so blanks in the path do no harm.
        if (const int32_t tab = line.Find("\t"); tab >= 0)
        {
            const VhString row = line.Left(tab);
            // The second member records whether there was a digit at all, which tells a real row 0
            // from text that is no number.
            refs.push_back(VhProfileRowRef{int32_t(row.ToLong()),
                                           row.FindFirstOf("0123456789") >= 0,
                                           line.Mid(tab + 1)});
            continue;
        }
        int32_t position = 0;
        // A line without a tab may hold several row numbers; their empty path means that the
        // number is taken as it is.
        for (VhString token = line.NextToken(position); !token.IsEmpty();
             token = line.NextToken(position))
            refs.push_back(VhProfileRowRef{int32_t(token.ToLong()),
                                           token.FindFirstOf("0123456789") >= 0, VhString()});
    }
    return refs;
}

int32_t VhAppProfileMgrWindow::CurrentRow(const VhProfileRowRef& ref) const
{
    // Without a path there is nothing to check against, so the number goes back even if it lies
    // outside the list.
    if (ref.path.IsEmpty()) return ref.row;
    const int32_t rows = int32_t(m_RowFiles.size());
    // The given row is tried first. If another file stands there by now, the path is searched in
    // all rows, and -1 means that it is no longer shown.
    if (ref.row >= 0 && ref.row < rows && m_RowFiles[size_t(ref.row)].GetPath() == ref.path)
        return ref.row;
    for (int32_t row = 0; row < rows; ++row)
        if (m_RowFiles[size_t(row)].GetPath() == ref.path) return row;
    return -1;
}

std::vector<int32_t> VhAppProfileMgrWindow::CurrentRows(const VhString& text) const
{
    std::vector<int32_t> rows;
    for (const VhProfileRowRef& ref : ParseRowRefs(text))
    {
        const int32_t row = CurrentRow(ref);
        // References whose path has gone are dropped, but a bare number is passed on unchecked.
        if (row >= 0 || ref.path.IsEmpty()) rows.push_back(row);
    }
    return rows;
}

void VhAppProfileMgrWindow::DeleteProfiles(const VhString& rows)
{
    // Every file is resolved before the first removal, so that rows shifted by a removal cannot
    // name another profile.
    std::vector<VhFileSpec> files;
    std::set<int32_t> seen;
    bool deletesOpen = false;
    for (const VhProfileRowRef& ref : ParseRowRefs(rows))
    {
        const int32_t row = CurrentRow(ref);
        // The set is asked last, so just valid rows enter it, and a row named twice is deleted
        // once.
        if (!ref.number || row < 0 || row >= int32_t(m_RowFiles.size()) ||
            !seen.insert(row).second)
            continue;
        files.push_back(RowFile(row));
        if (row == m_SelectedIndex) deletesOpen = true;
    }
    VhProfileListMgr* list = VhProfileListMgr::Instance();
    for (auto file = files.rbegin(); file != files.rend(); ++file)
    {
        // The index is looked up anew for each file, since every removal can shift the entries. A
        // file that is no longer listed is still uninstalled and moved to the trash.
        const int32_t index = list->FindProfile(*file);
        if (index >= 0) list->RemoveEntry(index);
        // The profile is uninstalled while its file is still in place, before the move to the
        // trash.
        VhSystem::UninstallColorProfile(*file);
        VhSystem::TrashFile(*file);
    }
    // m_SelectedIndex keeps its value. Together with the empty spec it lets the next RebuildList
    // select the profile that takes the deleted row.
    if (deletesOpen) m_ProfileSpec = VhFileSpec();
}
