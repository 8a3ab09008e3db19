/*
 * Builds the main window and its dialogs, walks through their controls and menus, and fails for
 * texts that read as language keys or placeholders. The fixture starts with a fresh language
 * object and loads the string files that exist. Collect and CollectMenus only record: texts go to
 * m_Seen with their place, layout faults to m_Faults. ExpectNoKeys then judges the record against
 * the language tables and turns each fault into a test failure, so it has to run after the last
 * text is collected.
 */
#include "VhwxPelto3DlgFixture.h"

#include "VhwxBook.h"
#include "VhwxPelto3CustomExceptionsDlg.h"
#include "VhwxPelto3PrefsDlg.h"
#include "VhwxProfileCompareDlg.h"

#include <wx/anybutton.h>
#include <wx/bmpbuttn.h>
#include <wx/bookctrl.h>
#include <wx/dirdlg.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/modalhook.h>
#include <wx/notebook.h>
#include <wx/radiobox.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <map>
#include <set>

namespace
{
// The string files the program ships, in the order it loads them.
const char* const kShippedStrings[] = {"ProfileMgr-UTF8.txt", "Pelto3Strings-UTF8.txt"};

// A language key as the code names one: a single word of letters and digits in which a small
// letter, a capital and a small letter follow each other ("eStartStr", "GamutsOverlap"); never a
// sentence, nor a name such as "MinK" or "sRGB".
bool LooksLikeKey(const std::string& text)
{
    bool inner = false;
    for (size_t i = 0; i < text.size(); ++i)
    {
        // The cast matters because the texts are UTF-8: a byte above 127 may be negative as plain
        // char, which the cctype functions do not accept.
        const auto at = [&text](size_t k) { return static_cast<unsigned char>(text[k]); };
        if (!std::isalnum(at(i)) && at(i) != '_') return false;
        // In "eStartStr" the S at index 1 stands between e and t, so it counts. In "MinK" the K
        // has no letter after it, and in "sRGB" the R is followed by a capital, so neither does.
        // Empty text gives false.
        if (i > 0 && i + 1 < text.size() && std::isupper(at(i)) && std::islower(at(i - 1)) &&
            std::islower(at(i + 1)))
            inner = true;
    }
    return inner;
}

class VhwxPelto3DlgTextsTest : public VhwxPelto3DlgTest
{
protected:
    void SetUp() override
    {
        VhwxPelto3DlgTest::SetUp();
        // Dropping the instance keeps tables and missing keys left by earlier tests out of this
        // one's result.
        VhLanguage::DeleteInstance();
        VhLanguage::GetInstance()->SetLanguage(0);
        for (const char* name : kShippedStrings)
        {
            const std::string path = std::string(VH_TEST_DATA_DIR "/../../ui/App/") + name;
            // A file that is not there is skipped without a failure; the check for missing keys
            // still works without it.
            if (std::filesystem::exists(path))
                VhLanguage::GetInstance()->LoadStringDB(path.c_str(), true);
        }
    }

    // Where a text was seen, for the failure message.
    void See(const wxString& text, const std::string& where)
    {
        m_Seen.emplace_back(text.utf8_string(), where);
    }

    // Records the texts of one window, then goes down into its children. The window passed in is
    // not tested for being shown, so a dialog can be read without opening it. The class name and
    // id in the place help find a control that has no text of its own.
    void Collect(wxWindow* window, const std::string& where)
    {
        const std::string place =
            where + " / " + wxString(window->GetClassInfo()->GetClassName()).utf8_string() +
            " " + std::to_string(window->GetId());
        if (window->GetToolTip()) See(window->GetToolTipText(), place + " tool tip");
        if (auto* box = dynamic_cast<wxStaticBox*>(window))
        {
            See(box->GetLabel(), place + " title");
            if (box->GetLabel() == "-") m_Faults.push_back(place + ": a group titled \"-\"");
        }
        else if (auto* text = dynamic_cast<wxStaticText*>(window))
        {
            See(text->GetLabel(), place);
            // Only a bold "-" is a fault; in normal weight it may stand for a value that is not
            // there yet.
            if (text->GetLabel() == "-" && text->GetFont().GetWeight() == wxFONTWEIGHT_BOLD)
                m_Faults.push_back(place + ": a heading that reads \"-\"");
        }
        else if (auto* button = dynamic_cast<wxAnyButton*>(window))
        {
            See(button->GetLabel(), place);
            // A button may go without a label if it carries a picture instead.
            if (button->GetLabel().empty() && !dynamic_cast<wxBitmapButton*>(window) &&
                !button->GetBitmap().IsOk())
                m_Faults.push_back(place + ": a button without a label");
        }
        else if (auto* field = dynamic_cast<wxTextCtrl*>(window))
            See(field->GetValue(), place);
        else if (auto* items = dynamic_cast<wxItemContainerImmutable*>(window))
        {
            for (unsigned int i = 0; i < items->GetCount(); ++i)
                See(items->GetString(i), place + " item " + std::to_string(i));
        }
        else if (auto* list = dynamic_cast<wxListCtrl*>(window); list && list->InReportView())
        {
            for (int column = 0; column < list->GetColumnCount(); ++column)
            {
                wxListItem item;
                // The mask tells GetColumn which fields to fill in; without it the text could stay
                // empty.
                item.SetMask(wxLIST_MASK_TEXT);
                list->GetColumn(column, item);
                See(item.GetText(), place + " column " + std::to_string(column));
            }
        }
        else if (dynamic_cast<wxControl*>(window) && !dynamic_cast<wxBookCtrlBase*>(window))
            See(window->GetLabel(), place);
        // Not part of the chain above, since a book needs its pages walked whatever branch it took
        // there.
        if (auto* book = dynamic_cast<wxBookCtrlBase*>(window))
        {
            for (size_t tab = 0; tab < book->GetPageCount(); ++tab)
            {
                if (dynamic_cast<wxNotebook*>(book))
                {
                    See(book->GetPageText(tab), place + " tab " + std::to_string(tab));
                    if (book->GetPageText(tab).empty())
                        m_Faults.push_back(place + ": a tab without its text");
                }
                // Selecting the tab first lets page change handlers run before the texts are read.
                book->SetSelection(tab);
                Collect(book->GetPage(tab), place + " tab " + std::to_string(tab));
            }
            // Pages are children of the book too, so going on to the loop below would visit a
            // shown page a second time.
            return;
        }
        // Dialogs and frames owned by this window are left to their own Collect call, and hidden
        // controls are not judged.
        for (wxWindow* child : window->GetChildren())
            if (!child->IsTopLevel() && child->IsShown()) Collect(child, where);
    }

    void CollectMenus(wxMenu* menu, const std::string& where)
    {
        for (wxMenuItem* item : menu->GetMenuItems())
        {
            if (item->IsSeparator()) continue;
            See(item->GetItemLabelText(), where + " / " + item->GetItemLabelText().utf8_string());
            if (item->GetSubMenu()) CollectMenus(item->GetSubMenu(), where);
        }
    }

    // Every text seen that shows a key instead of its text: a key the program looked up with
    // itself as default and found in no table, or a key a shipped table holds another text for.
    void ExpectNoKeys()
    {
        VhLanguage* language = VhLanguage::GetInstance();
        std::set<std::string> missing;
        // A negative index means there is no table of missing keys, so only the second check
        // applies.
        if (language->GetMissingKeysIndex() >= 0)
        {
            const VhDataBase& entries = language->GetStringDB(language->GetMissingKeysIndex())
                                            .GetEntries();
            for (const auto& [text, where] : m_Seen)
                if (LooksLikeKey(text) &&
                    entries.GetString(VhString(text.c_str()) + "/eng", "") == text.c_str())
                    missing.insert(text);
        }
        for (const auto& [text, where] : m_Seen)
        {
            if (text.empty()) continue;
            const std::string translated =
                language->Translate(VhString(text.c_str()), VhString(""), false).CStr();
            // An empty answer means no table knows the text. The key shape is required as well, so
            // that a plain word such as "Any" is not reported for also being a key.
            const bool untranslated = !translated.empty() && translated != text;
            if (missing.count(text) || (untranslated && LooksLikeKey(text)) ||
                text == "ChoiceItem")
                m_Faults.push_back(where + ": \"" + text + "\"");
        }
        // ADD_FAILURE does not stop the test, so one run lists all the faults.
        for (const std::string& fault : m_Faults)
            ADD_FAILURE() << fault;
    }

    std::vector<std::pair<std::string, std::string>> m_Seen;
    std::vector<std::string> m_Faults;
};

// Answers the folder dialog with Cancel and keeps its message.
class DirDialogMessage : public wxModalDialogHook
{
public:
    // The hook works for as long as the object lives, so its scope decides which dialogs are
    // answered.
    DirDialogMessage() { Register(); }
    ~DirDialogMessage() override { Unregister(); }
    wxString message;

protected:
    // Any result other than wxID_NONE keeps the dialog from opening and becomes what ShowModal
    // returns, so the test never waits for a user. This cancels other modal dialogs too, but only
    // a folder dialog leaves its message.
    int Enter(wxDialog* dialog) override
    {
        if (auto* folder = dynamic_cast<wxDirDialog*>(dialog)) message = folder->GetMessage();
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}
};
} // namespace

TEST_F(VhwxPelto3DlgTextsTest, EveryPageAndDialogShowsTextsNotKeys)
{
    RecordingPelto3Dlg* frame = Make();
    frame->Show();
    // The filter choices as the model sends them, and a listed and selected profile, so that
    // the counter speaks of both.
    VhwxProfileMgrObj& manager = frame->GetProfileMgrObj();
    for (const int32_t filter : {VhProfileMgrDeviceClassFilter, VhProfileMgrDCSFilter,
                                 VhProfileMgrPCSFilter, VhProfileMgrOtherFilter})
    {
        manager.HandleMessage(VhCommMessage(filter, kProfileMgrModel, -1, VhString(""), 0));
        manager.HandleMessage(VhCommMessage(filter, kProfileMgrModel, 0, VhString("Any"), 0));
        manager.HandleMessage(VhCommMessage(filter, kProfileMgrModel, 0, VhString(""), 0));
    }
    // The fields are separated by tabs, and the colour space signatures are padded with a blank to
    // four characters. The profile has to be added before the selection below can refer to index
    // 0.
    manager.HandleMessage(VhCommMessage(VhProfileMgrAddProfile, kProfileMgrModel, 0,
                                        VhString("sRGB.icc\tmntr\tRGB \tXYZ "), 0));
    manager.HandleMessage(VhCommMessage(VhProfileMgrInfo, kProfileMgrModel, 1, VhString(""), 1));
    manager.HandleMessage(VhCommMessage(VhProfileMgrInfo, kProfileMgrModel, 2, VhString(""), 1));
    manager.HandleMessage(VhCommMessage(VhProfileMgrSelectProfile, kProfileMgrModel, 0,
                                        VhString(""), 0));
    See(frame->GetTitle(), "main window title");
    for (size_t menu = 0; frame->GetMenuBar() && menu < frame->GetMenuBar()->GetMenuCount(); ++menu)
    {
        See(frame->GetMenuBar()->GetMenuLabelText(menu), "menu bar");
        CollectMenus(frame->GetMenuBar()->GetMenu(menu), "menu");
    }
    // kLastPage is itself a valid page, hence the inclusive bound.
    for (int page = 0; page <= VhwxPelto3Dlg::kLastPage; ++page)
    {
        frame->ShowPage(page);
        Collect(frame->GetPageBook()->GetPage(size_t(page)), "page " + std::to_string(page));
    }

    {
        VhwxPelto3PrefsDlg preferences(frame);
        See(preferences.GetTitle(), "preferences title");
        Collect(&preferences, "preferences");
        DirDialogMessage folder;
        wxCommandEvent choose(wxEVT_BUTTON, 10588);
        // ProcessEvent runs the handler before it returns, so the message can be checked right
        // after. It stays empty if the button opened no folder dialog.
        preferences.GetEventHandler()->ProcessEvent(choose);
        EXPECT_FALSE(folder.message.empty());
        See(folder.message, "report folder dialog");
    }
    {
        VhString exceptions;
        VhwxPelto3CustomExceptionsDlg custom(frame, exceptions, true);
        See(custom.GetTitle(), "colour exceptions title");
        Collect(&custom, "colour exceptions");
    }
    // The verdicts of two comparisons: the gamuts overlap, the reference nearly covers the
    // sample.
    for (const char* volumes : {"Volume1\t100\tVolume2\t100\tIntersection\t50\tUnion\t150",
                                "Volume1\t100\tVolume2\t200\tIntersection\t99.95\tUnion\t200"})
    {
        VhwxProfileCompareDlg compare(frame);
        compare.ShowComparison(VhString("Name1\tSample.icc\tName2\tReference.icc\t"
                                        "Rendering\tPerceptual\t") +
                               volumes);
        See(compare.GetTitle(), "comparison title");
        Collect(&compare, "comparison");
    }
    ExpectNoKeys();
}
