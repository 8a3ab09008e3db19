/*
 * Starts the toolkit once per test process and gives display tests the means to settle events,
 * answer modal dialogs from a script, swap the language tables and talk to a stub engine library.
 * VhwxStartToolkit has to run before the helpers that settle, because these pump events through
 * wxTheApp. A helper that meets trouble mostly records it with ADD_FAILURE, so the test runs on
 * and still fails. The engine wrapper looks its functions up by name on each call, and
 * VhBoundStubEngine hands out one shared instance.
 */
#include "VhwxTestToolkit.h"

#include "VhDataBase.h"
#include "VhLanguage.h"
#include "VhLibrary.h"
#include "VhTestSupport.h"
#include "VhwxEngine.h"
#include "VhwxRadioBoxDialog.h"

#include <gtest/gtest.h>

#include <wx/filedlg.h>
#include <wx/init.h>
#include <wx/msgdlg.h>
#include <wx/textdlg.h>
#include <wx/utils.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace
{
void FailOnAssert(const wxString& file, int line, const wxString& function,
                  const wxString& condition, const wxString& message)
{
    ADD_FAILURE() << "wx assertion in " << function.utf8_str().data() << " at "
                  << file.utf8_str().data() << ":" << line << ": " << condition.utf8_str().data()
                  << " " << message.utf8_str().data();
}

void StopToolkit()
{
    wxEntryCleanup();
}
} // namespace

void VhwxStartToolkit(const std::function<wxApp*()>& makeApp)
{
    static bool started = false;
    if (started) return;
    // Set before the start is tried: after a failed wxEntryStart, later calls return at once
    // instead of making a second application.
    started = true;
    // Installed before the application is made, so an assertion raised during its construction or
    // start already counts as a test failure.
    wxSetAssertHandler(FailOnAssert);
    wxApp::SetInstance(makeApp());
    // Static storage keeps the count and the argument array alive after this function returns; the
    // array ends in a null pointer, as main's does.
    static int argc = 1;
    static char name[] = "VhwxTests";
    static char* argv[] = {name, nullptr};
    // ASSERT_TRUE returns from this function only, not from the calling test, and the cleanup is
    // registered only after a successful start.
    ASSERT_TRUE(wxEntryStart(argc, argv)) << "no display: run the test under xvfb-run";
    std::atexit(StopToolkit);
}

std::string VhwxProgramPicturesFolder()
{
    return VH_PROGRAM_PICTURES;
}

void VhwxHideProgramPictures(const std::string& folder)
{
    namespace fs = std::filesystem;
    for (const fs::directory_entry& entry : fs::directory_iterator(VhwxProgramPicturesFolder()))
    {
        const fs::path hidden = fs::path(folder) / entry.path().filename();
        // Constructing the temporary stream creates the file and its end closes it, leaving zero
        // bytes. Names already present are skipped because opening them for output would empty
        // them.
        if (!fs::exists(hidden)) std::ofstream(hidden.string());
    }
}

VhwxScopedLanguage::VhwxScopedLanguage(
    const std::vector<std::pair<const char*, const char*>>& texts)
{
    const std::filesystem::path path = VhTestHome() / "ScopedStrings-UTF8.txt";
    VhDataBase table;
    for (const auto& [key, text] : texts)
        table.SetString(VhString(key) + VhString("/eng"), VhString(text));
    // The stream ends with this statement, which writes out and closes the file before
    // LoadStringDB reads it.
    std::ofstream(path, std::ios::binary) << table.ToText().CStr();
    VhLanguage::DeleteInstance();
    VhLanguage::GetInstance()->SetLanguage(0);
    VhLanguage::GetInstance()->LoadStringDB(path.c_str(), true);
}

VhwxScopedLanguage::~VhwxScopedLanguage()
{
    VhLanguage::DeleteInstance();
}

void VhwxSettle()
{
    for (int i = 0; i < 20; ++i)
        wxTheApp->Yield(true);
}

bool VhwxSettleUntil(const std::function<bool()>& condition)
{
    // At most 500 sleeps of 10 ms make about 5 seconds, plus the time spent handling events; the
    // condition is asked once more after the last sleep.
    for (int pass = 0; pass < 500; ++pass)
    {
        VhwxSettle();
        if (condition()) return true;
        wxMilliSleep(10);
    }
    return condition();
}

bool VhwxPlaced(const wxWindow* window)
{
    return window->IsShown() && !window->IsTopLevel() && window->GetSize().x > 0 &&
           window->GetSize().y > 0;
}

int VhwxFirstControlTop(const wxWindow* window)
{
    // For placed controls with tops 40, 12 and 25 the value goes from -1 to 40, then 12, and stays
    // there.
    int first = -1;
    for (const wxWindow* control : window->GetChildren())
        if (VhwxPlaced(control) && (first < 0 || control->GetPosition().y < first))
            first = control->GetPosition().y;
    return first;
}

void VhwxShowAndPaint(wxWindow* window)
{
    if (!window) return;
    window->Show();
    window->Raise();
    window->Refresh();
    window->Update();
    VhwxSettle();
}

void VhwxDialogScript::ThenEnterText(wxString& offered, const wxString& text)
{
    // The offered string is held by reference and written when the dialog opens, so it must
    // outlive that moment; text is copied. Any other kind of dialog makes the reference cast throw
    // std::bad_cast.
    Then(
        [&offered, text](wxDialog& dialog)
        {
            auto& entry = dynamic_cast<wxTextEntryDialog&>(dialog);
            offered = entry.GetValue();
            entry.SetValue(text);
            return wxID_OK;
        });
}

VhwxDialogScript::~VhwxDialogScript()
{
    Unregister();
    EXPECT_EQ(m_Next, m_Answers.size()) << "scripted answers left over";
}

// Runs when a dialog is about to become modal. Any result but wxID_NONE is what ShowModal returns,
// and the dialog does not open; the dialog is noted before its answer is looked up, so an
// unexpected one is listed too.
int VhwxDialogScript::Enter(wxDialog* dialog)
{
    Shown shown;
    if (auto* box = dynamic_cast<wxMessageDialog*>(dialog))
    {
        shown.type = "message";
        shown.message = box->GetMessage();
        shown.caption = box->GetCaption();
        shown.style = box->GetMessageDialogStyle();
    }
    else if (auto* files = dynamic_cast<wxFileDialog*>(dialog))
    {
        shown.type = "file";
        shown.message = files->GetMessage();
        // For file dialogs the caption field carries the wildcard, not the title.
        shown.caption = files->GetWildcard();
        shown.style = files->GetWindowStyleFlag();
        shown.folder = files->GetDirectory();
    }
    else
    {
        shown.type = dynamic_cast<VhwxRadioBoxDialog*>(dialog)
                         ? "radio"
                         : wxString(dialog->GetClassInfo()->GetClassName()).utf8_str().data();
        shown.caption = dialog->GetTitle();
        shown.style = dialog->GetWindowStyleFlag();
    }
    m_Shown.push_back(shown);
    if (m_Next >= m_Answers.size())
    {
        ADD_FAILURE() << "unexpected dialog: " << shown.type << " \""
                      << shown.message.utf8_str().data() << "\"";
        return wxID_CANCEL;
    }
    // The index moves on before the answer runs, so a dialog opened from within an answer gets the
    // next one.
    return m_Answers[m_Next++](*dialog);
}

void* VhStubEngine::Proc(const char* name)
{
    void* proc = m_Library->GetProc(name);
    if (!proc) ADD_FAILURE() << "the stub engine lacks " << name;
    return proc;
}

int32_t VhStubEngine::CallUI(int32_t command, int32_t target, int32_t value1, const char* text,
                             int32_t value2)
{
    auto callUI = reinterpret_cast<VhMessageFunc>(Proc("CallUI"));
    // The engine's function takes the values in another order than this method: value2 comes
    // second and target last. The result is -1 when the function is missing.
    return callUI ? callUI(command, value2, text, value1, target) : -1;
}

std::vector<VhStubMessage> VhStubEngine::Received()
{
    auto count = reinterpret_cast<int32_t (*)()>(Proc("StubGetCount"));
    auto get =
        reinterpret_cast<int32_t (*)(int32_t, int32_t*, char*, int32_t)>(Proc("StubGetRecord"));
    std::vector<VhStubMessage> result;
    if (!count || !get) return result;
    for (int32_t i = 0; i < count(); ++i)
    {
        // The five numbers arrive in the order of VhStubMessage's fields, with depth last.
        // Clearing both buffers on each pass keeps one record's data out of the next.
        int32_t fields[5] = {};
        char text[1024] = {};
        get(i, fields, text, int32_t(sizeof text));
        result.push_back({fields[0], fields[1], fields[2], fields[3], fields[4], text});
    }
    return result;
}

void VhStubEngine::Answer(int32_t on, int32_t command, int32_t target, int32_t value1,
                          int32_t value2, const char* text)
{
    using AnswerFunc = void (*)(int32_t, int32_t, int32_t, int32_t, int32_t, const char*);
    auto answer = reinterpret_cast<AnswerFunc>(Proc("StubAnswer"));
    if (!answer)
    {
        ADD_FAILURE() << "the stub engine answers no messages";
        return;
    }
    answer(on, command, target, value1, value2, text);
}

void VhStubEngine::Reset()
{
    if (auto reset = reinterpret_cast<void (*)()>(Proc("StubReset"))) reset();
}

int32_t VhStubEngine::InitCount()
{
    auto count = reinterpret_cast<int32_t (*)()>(Proc("StubGetInitCount"));
    return count ? count() : -1;
}

int32_t VhStubEngine::DeInitCount()
{
    auto count = reinterpret_cast<int32_t (*)()>(Proc("StubGetDeInitCount"));
    return count ? count() : -1;
}

VhStubEngine& VhBoundStubEngine()
{
    static VhStubEngine* engine = []
    {
        VhWinLibrary* library = LoadEngineLibrary(VH_STUB_ENGINE);
        if (!library) ADD_FAILURE() << "cannot load " << VH_STUB_ENGINE;
        SetUIEntry(UIMessageEntry);
        return new VhStubEngine(library);
    }();
    // Every call resets the engine, not just the first, so a test that still needs its scripted
    // answers must keep the reference instead of calling again.
    engine->Reset();
    return *engine;
}
