#pragma once

#include "VhCommBoundary.h"

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/modalhook.h>
#include <wx/string.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class VhWinLibrary;
class wxWindow;

// The text as UTF-8 bytes.
inline std::string VhwxUtf8(const wxString& text)
{
    return text.utf8_str().data();
}

// Starts the toolkit on the test's display with an application object made by makeApp, which
// the toolkit owns from then on; it is cleaned up when the process ends. wx assertions become
// test failures. Only the first call of a process makes an application.
void VhwxStartToolkit(const std::function<wxApp*()>& makeApp);

// Shows the window and lets the toolkit map and paint it, so that the display shows it.
void VhwxShowAndPaint(wxWindow* window);
// Processes the toolkit's pending events for a fixed number of passes: what the X server has
// sent by then has been handled.
void VhwxSettle();
// Settles until the condition holds. The X server answers in its own process, so on a loaded
// machine an event can take longer than a fixed number of passes; the wait is bounded (a few
// seconds) so a lost event fails the test instead of hanging it. Returns the condition.
bool VhwxSettleUntil(const std::function<bool()>& condition);

// A tab's controls begin under its header: margins and a first row's centring inside its height
// take this much at most.
constexpr int kVhwxMostSpaceAboveATabsControls = 30;
// The window is shown inside another with an area of its own.
bool VhwxPlaced(const wxWindow* window);
// The top of the highest placed control in the window, or -1 when there is none.
int VhwxFirstControlTop(const wxWindow* window);

// The program's pictures, as shipped.
std::string VhwxProgramPicturesFolder();
// Gives the folder an empty file of the name of each of the program's pictures it does not hold:
// made the current folder, it hides the copies the build places beside the test programs, so that
// only the pictures put there are read.
void VhwxHideProgramPictures(const std::string& folder);

// The language tables hold exactly these English texts (key, text) for the scope; the tables are
// emptied at its end.
class VhwxScopedLanguage
{
public:
    explicit VhwxScopedLanguage(const std::vector<std::pair<const char*, const char*>>& texts);
    ~VhwxScopedLanguage();
    VhwxScopedLanguage(const VhwxScopedLanguage&) = delete;
    VhwxScopedLanguage& operator=(const VhwxScopedLanguage&) = delete;
};

// Answers the modal dialogs of the program in turn: each scripted answer gets the dialog and
// returns what its ShowModal returns. A dialog without an answer fails the test and is cancelled.
class VhwxDialogScript : public wxModalDialogHook
{
public:
    struct Shown
    {
        std::string type; // "message", "file", "radio" or the class name
        wxString message;
        wxString caption;
        long style = 0;
        wxString folder; // file dialogs: the folder they open in
    };
    using Answer = std::function<int(wxDialog& dialog)>;

    VhwxDialogScript() { Register(); }
    ~VhwxDialogScript() override;

    void Then(Answer answer) { m_Answers.push_back(std::move(answer)); }
    void ThenReturn(int result)
    {
        Then([result](wxDialog&) { return result; });
    }
    // Answers a text-entry dialog: notes the text it offered, types text in its place, OK.
    void ThenEnterText(wxString& offered, const wxString& text);
    const std::vector<Shown>& GetShown() const { return m_Shown; }

protected:
    int Enter(wxDialog* dialog) override;
    void Exit(wxDialog*) override {}

private:
    std::vector<Answer> m_Answers;
    size_t m_Next = 0;
    std::vector<Shown> m_Shown;
};

// One message as the stub engine received it.
struct VhStubMessage
{
    int32_t command, target, value1, value2;
    // CallUI calls of the engine running when it arrived.
    int32_t depth;
    std::string text;
};

// The stub engine library, loaded from its path and bound as the program's engine.
class VhStubEngine
{
public:
    explicit VhStubEngine(VhWinLibrary* library) : m_Library(library) {}

    // The engine calling the program, as its CallUI does.
    int32_t CallUI(int32_t command, int32_t target, int32_t value1, const char* text,
                   int32_t value2);
    std::vector<VhStubMessage> Received();
    // From now until the next Reset, each message with the command "on" that the engine receives
    // is answered at once with this message, before the send returns.
    void Answer(int32_t on, int32_t command, int32_t target, int32_t value1, int32_t value2 = 0,
                const char* text = "");
    void Reset();
    int32_t InitCount();
    int32_t DeInitCount();
    VhWinLibrary* GetLibrary() const { return m_Library; }

private:
    void* Proc(const char* name);

    VhWinLibrary* m_Library;
};

// The stub engine loaded from its path once per process and bound with the program's message
// function.
VhStubEngine& VhBoundStubEngine();
