/*
 * Plays a script of user actions against the running window, one step per idle event. The
 * constructor parses the whole script into m_Steps; OnIdle takes the step at m_Next and gives it
 * to RunStep, which sends toolkit events to controls or checks what the window shows. A step that
 * has to wait moves m_Next back by one, so it runs again at a later idle event. Modal dialogs are
 * ended by a hook with answers that earlier steps queued. A failure is thrown as VhError; OnIdle
 * turns it into exit code 1, and a script played to its end gives 0.
 */
#include "VhwxScriptDriver.h"

#include "VhError.h"
#include "VhSystem.h"
#include "VhwxBannerPanes.h"
#include "VhwxPelto3Dlg.h"
#include "VhwxPelto3SlidePanel.h"
#include "VhwxUtils.h"

#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/evtloop.h>
#include <wx/filedlg.h>
#include <wx/listbox.h>
#include <wx/modalhook.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <set>

namespace
{
// The constructor refuses a word outside this set. RunStep takes whatever it has not matched for
// expect-page, so a new command needs an entry here and a branch there.
const std::set<std::string> kCommands = {
    "click",       "choose",       "type",          "file",      "answer",
    "expect-page", "expect-label", "expect-status", "wait-file", "wait-batch",
    "hover",       "slide-panel",  "screenshot",    "quit"};

// Being noreturn, it lets callers use a checked pointer or value straight after the check. The
// file and line it records are its own, so the text has to say what failed.
[[noreturn]] void Fail(int32_t code, const std::string& text)
{
    throw VhError(code, text.c_str(), __FILE__, __LINE__, VhError::NoLog);
}

int Id(const std::string& text)
{
    char* end = nullptr;
    const long id = std::strtol(text.c_str(), &end, 10);
    // The upper bound is the largest 32-bit int, so the conversion below keeps the value. An
    // argument without digits, an empty one included, leaves end at the start and fails.
    if (end == text.c_str() || id < 0 || id > 0x7fffffff)
        Fail(VhFormatErr, "'" + text + "' is no id");
    return int(id);
}

std::string Trim(const std::string& text)
{
    // The carriage return is in the set because std::getline removes only the line feed from a
    // script with CR LF line ends.
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return std::string();
    // For "  a b " the first kept character is at 2 and the last at 4, so 4 - 2 + 1 = 3 characters
    // remain: "a b".
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

std::string Unquoted(const std::string& text)
{
    // Only one outer pair goes; quotes and blanks inside stay. The size check keeps a lone quote,
    // which is both front and back, from making size() - 2 wrap around.
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
        return text.substr(1, text.size() - 2);
    return text;
}

// True when the batch status line counts every queued job done: its last "done/count" has
// both numbers equal and above 0.
bool ScriptBatchAllDone(const std::string& line)
{
    // The counts stand inside "< ... >"; the path of a written file after it has slashes too.
    const std::string status = line.substr(0, line.find('>'));
    // Traced for "< 3/3 > /out/a.tif": the cut leaves "< 3/3 ", the digits on both sides of the
    // slash are "3" and "3", and the result is true. "2/3" differs, and "0/0" is equal but holds
    // nothing except zeros, so both give false.
    const size_t slash = status.rfind('/');
    if (slash == std::string::npos || slash == 0) return false;
    size_t first = slash;
    // The cast is needed because std::isdigit is undefined for negative values, which bytes of
    // UTF-8 text have where char is signed.
    while (first > 0 && std::isdigit(static_cast<unsigned char>(status[first - 1])))
        --first;
    size_t last = slash + 1;
    while (last < status.size() && std::isdigit(static_cast<unsigned char>(status[last])))
        ++last;
    if (first == slash || last == slash + 1) return false;
    const std::string done = status.substr(first, slash - first);
    return done == status.substr(slash + 1, last - slash - 1) &&
           done.find_first_not_of('0') != std::string::npos;
}

// Made by VhStartScriptDriver and deleted by VhStopScriptDriver; it stays null when no script was
// named or the script could not be read.
VhwxScriptDriver* g_Driver = nullptr;
} // namespace

// Ends the program's modal dialogs as the script says.
class VhwxScriptDriver::DialogAnswers : public wxModalDialogHook
{
public:
    // The toolkit asks the hook about modal dialogs from registration until the destructor, so the
    // object must live as long as steps can open one.
    DialogAnswers() { Register(); }
    ~DialogAnswers() override { Unregister(); }

    // Both queues are used up from the front, in script order. A dialog opens inside the step that
    // causes it, so its "file" or "answer" step has to stand before that step.
    std::deque<wxString> paths;
    std::deque<int> answers;

protected:
    // Any result other than wxID_NONE makes the toolkit skip the dialog and return that value from
    // ShowModal, so no window appears and the code that asked goes on at once.
    int Enter(wxDialog* dialog) override
    {
        if (dynamic_cast<wxFileDialog*>(dialog))
        {
            // Without a queued path the file dialog counts as cancelled, so the path of an earlier
            // dialog is not used twice.
            if (paths.empty()) return wxID_CANCEL;
            // The dialog was never shown and holds no choice of its own; the reader that the
            // driver's constructor installs takes the path from here.
            m_Path = paths.front();
            paths.pop_front();
            return wxID_OK;
        }
        // Other dialogs need no answer step: with an empty queue they end with OK.
        if (answers.empty()) return wxID_OK;
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }
    void Exit(wxDialog*) override {}

public:
    // The path of the file dialog last ended with OK.
    wxString m_Path;
};

// The script is parsed in full before anything is installed. A destructor does not run for a
// constructor that throws, so a bad script must leave no idle handler or dialog reader behind.
VhwxScriptDriver::VhwxScriptDriver(const VhString& path, wxWindow* window) : m_Window(window)
{
    std::ifstream file(path.CStr());
    if (!file) Fail(VhFileAccessErr, std::string("cannot read the script ") + path.CStr());
    std::string line;
    // Blank lines and comments are counted too, so the number in a message is the line's place in
    // the script.
    for (int number = 1; std::getline(file, line); ++number)
    {
        line = Trim(line);
        if (line.empty() || line[0] == '#') continue;
        // The line splits at its first blank: "click 10201" becomes the command "click" with the
        // argument "10201", and "quit" alone gets an empty argument.
        const size_t blank = line.find_first_of(" \t");
        Step step{number, line.substr(0, blank),
                  blank == std::string::npos ? std::string() : Trim(line.substr(blank))};
        if (!kCommands.count(step.command))
            Fail(VhFormatErr,
                 "line " + std::to_string(number) + ": no step '" + step.command + "'");
        m_Steps.push_back(step);
    }
    m_Answers = std::make_unique<DialogAnswers>();
    DialogAnswers* answers = m_Answers.get();
    // The reader holds a plain pointer to the answers, which is why the destructor replaces it
    // before m_Answers goes.
    VhSetFileDialogReader(
        [answers](wxFileDialog&)
        {
            VhFileDialogChoice choice;
            choice.paths.Add(answers->m_Path);
            return choice;
        });
    wxTheApp->Bind(wxEVT_IDLE, &VhwxScriptDriver::OnIdle, this);
}

VhwxScriptDriver::~VhwxScriptDriver()
{
    if (wxTheApp) wxTheApp->Unbind(wxEVT_IDLE, &VhwxScriptDriver::OnIdle, this);
    StopWatchingPaint();
    VhSetFileDialogReader(VhFileDialogReader());
    // The installed sleep function holds a plain pointer to a slide panel, so it must not stay
    // behind. It is there only if a hover step made the clock.
    if (m_FadeClock) VhSystem::SetSleepFunction(VhSystem::SleepFunction());
}

void VhwxScriptDriver::OnIdle(wxIdleEvent& event)
{
    // Skipping lets the toolkit's other idle handlers run as well.
    event.Skip();
    // A step's own dialogs and yields come back here; the next step waits until it is done.
    if (m_Running || m_Done || VhIsYielding()) return;
    // A script without "quit" ends here, and so does one without steps, at its first idle event.
    if (m_Next >= m_Steps.size())
    {
        Finish(0);
        return;
    }
    // m_Next moves on before the step runs, which is what lets a waiting step ask for its repeat
    // with --m_Next.
    const Step& step = m_Steps[m_Next++];
    m_Running = true;
    try
    {
        std::fprintf(stderr, "script line %d: %s %s\n", step.line, step.command.c_str(),
                     step.argument.c_str());
        RunStep(step);
    }
    catch (const VhError& error)
    {
        // The remaining steps are not played: Finish sets m_Done, and the check at the top of
        // OnIdle then turns later idle events away.
        m_Failure = VhString::Format("line %d: %s", step.line, error.GetText());
        std::fprintf(stderr, "script failed at %s\n", m_Failure.CStr());
        m_Running = false;
        Finish(1);
        return;
    }
    m_Running = false;
    // Idle events cease when the event queue stays empty. Asking for more brings on the next step
    // without user input and keeps a waiting step polling.
    if (!m_Done) event.RequestMore();
}

// Commands whose argument does not begin with a control id or page number are handled first and
// return; the others share the split further down.
void VhwxScriptDriver::RunStep(const Step& step)
{
    const std::string& argument = step.argument;
    if (step.command == "quit")
    {
        Finish(0);
        return;
    }
    if (step.command == "file")
    {
        m_Answers->paths.push_back(wxString::FromUTF8(Unquoted(argument)));
        return;
    }
    if (step.command == "answer")
    {
        static const std::pair<const char*, int> kAnswers[] = {
            {"ok", wxID_OK}, {"cancel", wxID_CANCEL}, {"yes", wxID_YES}, {"no", wxID_NO}};
        for (const auto& [word, answer] : kAnswers)
            if (argument == word)
            {
                m_Answers->answers.push_back(answer);
                return;
            }
        Fail(VhFormatErr, "'" + argument + "' is no answer");
    }
    if (step.command == "screenshot")
    {
        // The panels paint on the toolkit's drawing cycle: the picture waits for them.
        if (!PanelsPainted())
            --m_Next;
        else
            Screenshot(Unquoted(argument));
        return;
    }
    // FollowOwnerIfMoved is called only once the panel is open, as the conditions are tested in
    // order. For "none" there is no panel, so the report, which uses its pointer, is left out.
    if (step.command == "slide-panel")
    {
        // The panel moves on its own timer, and follows the home button through layouts that
        // settle later: the step waits for both at the following idle times.
        if (!SlidePanelIs(argument) || (argument == "open" && SlidePanel()->FollowOwnerIfMoved()))
            --m_Next;
        else if (argument != "none")
            ReportSlidePanel();
        return;
    }
    if (step.command == "expect-status")
    {
        ExpectStatus(Unquoted(argument));
        return;
    }
    // The repeats end by themselves: WaitDone keeps its deadline between calls and throws once it
    // has passed.
    if (step.command == "wait-file" || step.command == "wait-batch")
    {
        // The step comes back at the following idle times until its condition holds.
        if (!WaitDone(step.command, argument)) --m_Next;
        return;
    }
    // From `choose 10490 "Two words"` this takes the id 10490 and the rest `"Two words"`. Choose
    // gets the rest with its quotes, since they decide how it reads the item.
    const size_t blank = argument.find_first_of(" \t");
    const int id = Id(argument.substr(0, blank));
    const std::string rest =
        blank == std::string::npos ? std::string() : Trim(argument.substr(blank));
    if (step.command == "click")
        Click(id);
    else if (step.command == "choose")
        Choose(id, rest);
    else if (step.command == "type")
        Type(id, Unquoted(rest));
    else if (step.command == "hover")
        Hover(id, rest);
    else if (step.command == "expect-label")
        ExpectLabel(id, Unquoted(rest));
    else
        ExpectPage(id);
}

// Null means that the main window has no panel, which callers have to check; a window of another
// type fails the step.
VhwxPelto3SlidePanel* VhwxScriptDriver::SlidePanel() const
{
    auto* frame = dynamic_cast<VhwxPelto3Dlg*>(Window());
    if (!frame) Fail(VhArgErr, "the window is no main window");
    return frame->GetSlidePanel();
}

// False means "not yet" and makes the step wait. What waiting is not meant to cure throws instead:
// a panel where "none" is expected, no panel where one is, or an unknown word.
bool VhwxScriptDriver::SlidePanelIs(const std::string& state) const
{
    VhwxPelto3SlidePanel* panel = SlidePanel();
    if (state == "none")
    {
        if (panel) Fail(VhArgErr, "the window has a slide panel");
        return true;
    }
    if (state != "open" && state != "closed") Fail(VhFormatErr, "'" + state + "' is no state");
    if (!panel) Fail(VhNotFound, "the window has no slide panel");
    return panel->GetState() ==
           (state == "open" ? VhwxSliderPanel::kOpen : VhwxSliderPanel::kClosed);
}

// Call it only when a panel exists; RunStep does so after SlidePanelIs has found one.
void VhwxScriptDriver::ReportSlidePanel() const
{
    // Where the user sees the panel, the frame and the button it stands by, on the screen.
    const VhwxPelto3SlidePanel* panel = SlidePanel();
    const wxRect place = panel->GetScreenRect();
    const wxPoint client = Window()->ClientToScreen(wxPoint(0, 0));
    const wxWindow* anchor = Window()->FindWindow(10201);
    // Without the button an empty rectangle is reported, so its four numbers are 0.
    const wxRect button = anchor ? anchor->GetScreenRect() : wxRect();
    const wxSize screen = wxGetDisplaySize();
    std::fprintf(stderr,
                 "slide panel %s at %d %d %d %d, frame client at %d %d, home button at %d %d %d "
                 "%d, screen %d %d\n",
                 panel->IsShownOnScreen() ? "shown" : "hidden", place.x, place.y, place.width,
                 place.height, client.x, client.y, button.x, button.y, button.width,
                 button.height, screen.x, screen.y);
}

wxWindow* VhwxScriptDriver::Window() const
{
    // A window given to the constructor wins; otherwise the top window is looked up at each use,
    // so a later SetTopWindow is followed.
    wxWindow* window = m_Window ? m_Window : wxTheApp->GetTopWindow();
    if (!window) Fail(VhNotFound, "no main window");
    return window;
}

// Holds a step to what a user could do. It never returns null: a missing, hidden or disabled
// control fails the step.
wxWindow* VhwxScriptDriver::Reachable(int id) const
{
    wxWindow* control = Window()->FindWindow(id);
    if (!control) Fail(VhNotFound, "no control " + std::to_string(id));
    // IsShown tells only of a window's own state, so a control on a hidden page still counts as
    // shown. The parents are therefore checked too, up to the top-level window around the control.
    for (wxWindow* window = control; window; window = window->GetParent())
    {
        if (!window->IsShown()) Fail(VhArgErr, "control " + std::to_string(id) + " is hidden");
        if (window->IsTopLevel()) break;
    }
    if (!control->IsEnabled()) Fail(VhArgErr, "control " + std::to_string(id) + " is disabled");
    return control;
}

void VhwxScriptDriver::Click(int id)
{
    wxWindow* window = Window();
    if (!window->FindWindow(id))
    {
        // Task buttons and menu items reach the window as commands of their own.
        wxCommandEvent command(wxEVT_MENU, id);
        command.SetEventObject(window);
        // ProcessEvent returns after the handlers have run, including any modal dialog they open,
        // so the step is over only then.
        window->GetEventHandler()->ProcessEvent(command);
        return;
    }
    wxWindow* control = Reachable(id);
    wxCommandEvent event(wxEVT_BUTTON, id);
    // Setting a value from code raises no click event, so the state is changed first and the event
    // sent after it, as handlers expect to find the new state. A ticked box becomes clear and
    // sends 0.
    if (auto* box = dynamic_cast<wxCheckBox*>(control))
    {
        box->SetValue(!box->GetValue());
        event.SetEventType(wxEVT_CHECKBOX);
        event.SetInt(box->GetValue() ? 1 : 0);
    }
    else if (auto* radio = dynamic_cast<wxRadioButton*>(control))
    {
        radio->SetValue(true);
        event.SetEventType(wxEVT_RADIOBUTTON);
        event.SetInt(1);
    }
    event.SetEventObject(control);
    control->GetEventHandler()->ProcessEvent(event);
}

void VhwxScriptDriver::Choose(int id, const std::string& item)
{
    wxWindow* control = Reachable(id);
    auto* items = dynamic_cast<wxControlWithItems*>(control);
    if (!items) Fail(VhArgErr, "control " + std::to_string(id) + " has no items");
    int index = wxNOT_FOUND;
    // Quotes tell text from position: `"2"` looks for the item that reads 2, matching case, while
    // 2 takes the third item, as positions count from 0. A position outside the list leaves
    // wxNOT_FOUND and fails below.
    if (!item.empty() && item.front() == '"')
        index = items->FindString(wxString::FromUTF8(Unquoted(item)), true);
    else
    {
        char* end = nullptr;
        const long number = std::strtol(item.c_str(), &end, 10);
        if (end != item.c_str() && number >= 0 && number < long(items->GetCount()))
            index = int(number);
    }
    if (index == wxNOT_FOUND)
        Fail(VhNotFound, "control " + std::to_string(id) + " has no item " + item);
    // SetSelection sends no event either, so the handlers hear of the choice only through the one
    // built below.
    items->SetSelection(index);
    // Handlers are bound by event type, so the type has to match the control's class; anything
    // that is neither a combo box nor a list box counts as a choice.
    wxEventType type = wxEVT_CHOICE;
    if (dynamic_cast<wxComboBox*>(control))
        type = wxEVT_COMBOBOX;
    else if (dynamic_cast<wxListBox*>(control))
        type = wxEVT_LISTBOX;
    wxCommandEvent event(type, id);
    event.SetEventObject(control);
    event.SetInt(index);
    event.SetString(items->GetString(unsigned(index)));
    control->GetEventHandler()->ProcessEvent(event);
}

void VhwxScriptDriver::Type(int id, const std::string& text)
{
    // The text replaces the field's whole content in one go, not key by key.
    auto* field = dynamic_cast<wxTextCtrl*>(Reachable(id));
    if (!field) Fail(VhArgErr, "control " + std::to_string(id) + " is no text field");
    // Setting the value raises the field's text event, as typing does; Enter ends the typing.
    field->SetValue(wxString::FromUTF8(text));
    wxCommandEvent enter(wxEVT_TEXT_ENTER, id);
    enter.SetEventObject(field);
    field->GetEventHandler()->ProcessEvent(enter);
}

void VhwxScriptDriver::ExpectPage(int page)
{
    auto* frame = dynamic_cast<VhwxPelto3Dlg*>(Window());
    if (!frame) Fail(VhArgErr, "the window is no main window");
    if (frame->GetCurrentPage() != page)
        Fail(VhArgErr, "page " + std::to_string(frame->GetCurrentPage()) + " is shown, not page " +
                           std::to_string(page));
}

void VhwxScriptDriver::ExpectLabel(int id, const std::string& text)
{
    // Reachable is not used here, so the label of a hidden or disabled control can be checked as
    // well. The whole label has to match.
    wxWindow* control = Window()->FindWindow(id);
    if (!control) Fail(VhNotFound, "no control " + std::to_string(id));
    const std::string label = control->GetLabel().utf8_string();
    if (label != text) Fail(VhArgErr, "control " + std::to_string(id) + " reads \"" + label + "\"");
}

std::string VhwxScriptDriver::StatusLine() const
{
    // The cast gives null both for a missing window and for one of another type, so one check
    // covers the two.
    auto* banner = dynamic_cast<VhwxBannerBottomPane*>(Window()->FindWindow(10208));
    if (!banner) Fail(VhNotFound, "no bottom banner");
    return banner->GetStatusText().CStr();
}

void VhwxScriptDriver::ExpectStatus(const std::string& text)
{
    const std::string status = StatusLine();
    // A part of the line is enough, so a script can leave out text that varies between runs.
    if (status.find(text) == std::string::npos)
        Fail(VhArgErr, "the status line reads \"" + status + "\"");
}

// Called again at each idle time while its step waits. Arguments are "bound [path]": `wait-file 30
// "a b.tif"` waits up to 30 seconds for the file a b.tif.
bool VhwxScriptDriver::WaitDone(const std::string& command, const std::string& argument)
{
    const size_t blank = argument.find_first_of(" \t");
    const std::string bound = argument.substr(0, blank);
    char* end = nullptr;
    const double seconds = std::strtod(bound.c_str(), &end);
    // Written as !(seconds >= 0.0), the test also refuses "nan", for which every comparison is
    // false. The upper limit of 86400 seconds, 24 hours, keeps the conversion to clock ticks in
    // range.
    if (bound.empty() || *end || !(seconds >= 0.0) || seconds > 86400.0)
        Fail(VhFormatErr, "'" + bound + "' is no number of seconds");
    const std::string path =
        blank == std::string::npos ? std::string() : Unquoted(Trim(argument.substr(blank)));
    if (command == "wait-file" && path.empty()) Fail(VhFormatErr, "no file to wait for");
    if (command == "wait-batch" && !path.empty())
        Fail(VhFormatErr, "'" + path + "' after the bound of wait-batch");

    const auto now = std::chrono::steady_clock::now();
    // Only the first call of a step sets the deadline; its repeats find it set and keep it, or the
    // wait would never run out.
    if (!m_WaitEnd)
        m_WaitEnd = now + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                              std::chrono::duration<double>(seconds));
    std::string status;
    // The status is kept from the very check that failed, so the timeout message shows the line
    // that was judged.
    const bool done = command == "wait-file" ? std::filesystem::exists(path)
                                             : ScriptBatchAllDone(status = StatusLine());
    // The condition is tested before the deadline, so a bound of 0 still gets one check, and a
    // result seen late counts. The deadline is cleared here and before a timeout is thrown, so the
    // next wait step starts its own.
    if (done)
    {
        m_WaitEnd.reset();
        return true;
    }
    if (now < *m_WaitEnd) return false;
    m_WaitEnd.reset();
    if (command == "wait-file") Fail(VhTimeout, "no file " + path + " after " + bound + " s");
    Fail(VhTimeout, "the batch jobs were not done after " + bound + " s; the status line reads \"" +
                        status + "\"");
}

void VhwxScriptDriver::Hover(int id, const std::string& point)
{
    VhwxPelto3SlidePanel* panel = SlidePanel();
    // The panel's own button is preferred while it is on screen; otherwise the id is looked up in
    // the main window under the rules of Reachable.
    wxWindow* inPanel = panel ? panel->FindWindow(id) : nullptr;
    wxWindow* control = inPanel && inPanel->IsShownOnScreen() ? inPanel : Reachable(id);
    const wxSize size = control->GetClientSize();
    // Without a point the middle of the control is used: 40, 10 for a client area of 80 by 20. A
    // given point needs both numbers, relative to the control.
    int x = size.x / 2, y = size.y / 2;
    if (!point.empty() && std::sscanf(point.c_str(), "%d %d", &x, &y) != 2)
        Fail(VhFormatErr, "'" + point + "' is no point");
    // Reachable never returns null, so equality means that a panel was found and can be
    // dereferenced.
    if (control == inPanel)
    {
        HoverTaskButton(*panel, *control, wxPoint(x, y));
        return;
    }
    wxMouseEvent motion(wxEVT_MOTION);
    motion.SetPosition(wxPoint(x, y));
    motion.SetEventObject(control);
    control->GetEventHandler()->ProcessEvent(motion);
}

void VhwxScriptDriver::HoverTaskButton(VhwxPelto3SlidePanel& panel, wxWindow& control,
                                       const wxPoint& at)
{
    // Set up at the first hover only; later hovers go on from the time the clock has reached.
    if (!m_FadeClock)
    {
        // The bubble's fade runs on a clock that only its pauses move, 25 ms each, and every
        // step is written out, so the run gives the same steps on any machine.
        m_FadeClock = std::make_shared<uint32_t>(1000);
        // The panel's clock and the sleep function share one counter with the driver. Each holds a
        // reference to it, so the panel can still read its clock after the driver is gone.
        std::shared_ptr<uint32_t> clock = m_FadeClock;
        VhwxPelto3SlidePanel* fading = &panel;
        panel.SetClock([clock] { return *clock; });
        // A pause returns at once and only moves the counter: from 1000, one of 25 ms gives 1025.
        VhSystem::SetSleepFunction(
            [clock, fading](int32_t milliseconds)
            {
                *clock += uint32_t(milliseconds);
                std::fprintf(stderr, "bubble alpha %d\n", fading->GetInfoAlpha());
            });
    }
    wxMouseEvent move(wxEVT_MOTION);
    move.SetPosition(at);
    move.SetEventObject(&control);
    control.GetEventHandler()->ProcessEvent(move);
    // Asked for after the event, when the handlers have settled what the bubble shows. Without a
    // bubble the line reports an empty text and the position 0 0.
    VhwxPelto3SliderInfoPanel* bubble = panel.GetInfoPanel();
    std::fprintf(stderr, "bubble %s alpha %d text \"%s\" at %d %d\n",
                 bubble && bubble->IsShown() ? "shown" : "hidden", panel.GetInfoAlpha(),
                 bubble ? bubble->GetText1().utf8_str().data() : "",
                 bubble ? bubble->GetPosition1().x : 0, bubble ? bubble->GetPosition1().y : 0);
}

namespace
{
// The shown top-level windows that stand beside the window: its panels and theirs.
std::vector<wxWindow*> VhScriptPanelsOf(wxWindow& window)
{
    std::vector<wxWindow*> panels;
    // The list serves as a stack, so panels of panels are found at any depth. Ordinary children
    // and hidden windows are dropped together with all below them, and the window itself is not in
    // the result.
    std::vector<wxWindow*> pending(window.GetChildren().begin(), window.GetChildren().end());
    while (!pending.empty())
    {
        wxWindow* child = pending.back();
        pending.pop_back();
        if (!child->IsTopLevel() || !child->IsShown()) continue;
        panels.push_back(child);
        pending.insert(pending.end(), child->GetChildren().begin(), child->GetChildren().end());
    }
    return panels;
}
} // namespace

bool VhwxScriptDriver::PanelsPainted()
{
    // An empty m_Watched marks the first try of a screenshot step: it lists the panels and asks
    // each for a fresh paint. The repeats only look at what is still unpainted. With no panels the
    // result is true at once.
    if (m_Watched.empty())
    {
        m_Unpainted = VhScriptPanelsOf(*Window());
        for (wxWindow* panel : m_Unpainted)
        {
            panel->Bind(wxEVT_PAINT, &VhwxScriptDriver::OnPanelPaint, this);
            panel->Refresh();
            // A panel can be destroyed during the wait, so the list for unbinding holds weak
            // references. The plain pointers in m_Unpainted are only compared after this loop,
            // never followed.
            m_Watched.emplace_back(panel);
        }
    }
    // A panel hidden or closed since it was listed paints no more: the picture waited for it
    // until the program was killed.
    const std::vector<wxWindow*> shown = VhScriptPanelsOf(*Window());
    std::erase_if(m_Unpainted, [&](wxWindow* panel)
                  { return std::find(shown.begin(), shown.end(), panel) == shown.end(); });
    if (!m_Unpainted.empty()) return false;
    // Emptying the lists makes the next screenshot step start with a new round of paints.
    StopWatchingPaint();
    return true;
}

void VhwxScriptDriver::StopWatchingPaint()
{
    // The weak reference of a destroyed panel is null, and there is nothing left to unbind. The
    // destructor calls this too, for a script that ends during a wait.
    for (const wxWeakRef<wxWindow>& panel : m_Watched)
        if (panel) panel->Unbind(wxEVT_PAINT, &VhwxScriptDriver::OnPanelPaint, this);
    m_Watched.clear();
    m_Unpainted.clear();
}

void VhwxScriptDriver::OnPanelPaint(wxPaintEvent& event)
{
    // This handler was bound last and runs first; without Skip the panel's own paint handler would
    // not be reached and the panel would stay undrawn.
    event.Skip();
    const auto at = std::find(m_Unpainted.begin(), m_Unpainted.end(), event.GetEventObject());
    // A panel that paints again is no longer listed, which is fine.
    if (at != m_Unpainted.end()) m_Unpainted.erase(at);
}

void VhwxScriptDriver::Screenshot(const std::string& path)
{
    wxWindow* window = Window();
    // Paints what is still pending in the main window now, since the pixels are copied from the
    // screen.
    window->Update();
    // The window with the panels that stand beside it.
    wxRect rect = window->GetScreenRect();
    // The picture grows to hold the panels: a window of 800 by 600 at 0, 0 and a panel of 200 by
    // 300 at 790, 100 give 990 by 600.
    for (wxWindow* panel : VhScriptPanelsOf(*window))
        rect.Union(panel->GetScreenRect());
    wxBitmap bitmap(rect.GetSize());
    {
        // The inner block ends the memory context before saving, as a bitmap should not be used
        // elsewhere while it is selected into one.
        wxScreenDC screen;
        wxMemoryDC memory(bitmap);
        memory.Blit(0, 0, rect.width, rect.height, &screen, rect.x, rect.y);
    }
    if (!bitmap.SaveFile(wxString::FromUTF8(path), wxBITMAP_TYPE_PNG))
        Fail(VhFileAccessErr, "cannot write " + path);
    std::fprintf(stderr, "screenshot of %d %d %d %d\n", rect.x, rect.y, rect.width, rect.height);
}

void VhwxScriptDriver::Finish(int exitCode)
{
    m_Done = true;
    m_ExitCode = exitCode;
    // Without m_QuitAtEnd the event loop runs on, and the outcome is only kept in m_ExitCode.
    if (!m_QuitAtEnd) return;
    // The windows go when the toolkit cleans up; deleting the last one now would end the loop
    // with a code of its own.
    if (wxEventLoopBase* loop = wxEventLoopBase::GetActive()) loop->Exit(exitCode);
}

// False makes OnInit give up, so the program ends before its event loop starts; no script at all
// counts as success.
bool VhStartScriptDriver()
{
    const char* path = std::getenv("VH_PELTO3_SCRIPT");
    if (!path || !*path) return true;
    try
    {
        // If the constructor throws, the assignment does not happen and g_Driver stays null.
        g_Driver = new VhwxScriptDriver(path);
    }
    catch (const VhError& error)
    {
        std::fprintf(stderr, "%s\n", error.GetText());
        return false;
    }
    return true;
}

// OnExit calls this first, while the application object that the destructor unbinds from still
// exists. Without a driver it does nothing, as deleting null is allowed.
void VhStopScriptDriver()
{
    delete g_Driver;
    g_Driver = nullptr;
}
