#pragma once

#include "VhString.h"

#include <wx/event.h>
#include <wx/weakref.h>
#include <wx/window.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class VhwxPelto3SlidePanel;
class wxWindow;

// Plays a script of user actions on the main window, for runs of the whole program without a
// user; only test builds carry it. One step a line, each run when the program is idle:
//
//   click <id>             a click: buttons, check boxes (toggled), radio buttons; an id that no
//                          control of the window has goes to the window as a menu command
//   choose <id> <n|"text"> selects an item of a choice, combo or list box by index or text
//   type <id> <text>       the text typed into a field, then Enter
//   file <path>            the next file dialog ends with OK and this path
//   answer ok|cancel|yes|no  the next other dialog ends so
//   expect-page <n>        the main window shows page n
//   expect-label <id> <text>  the control's label is the text
//   expect-status <text>   the bottom banner's status line holds the text
//   wait-file <s> <path>   waits, at most s seconds, until the file exists
//   wait-batch <s>         waits, at most s seconds, until the batch profiler runs no job: its
//                          status line in the bottom banner counts every queued job done
//   slide-panel open|closed|none  waits until the task slide panel is open or closed; none: the
//                          window has no slide panel
//   hover <id> [<x> <y>]   the mouse moves over a control to that point of it, or its middle; over
//                          a window of the slide panel it writes the information bubble's fade
//                          steps and its state to standard error
//   screenshot <file.png>  the window as the display shows it, with the panels beside it
//   quit                   ends the program; so does the script's end
//
// Blank lines and lines starting with '#' are skipped. A step that cannot be done (a control
// missing, disabled or hidden, an item not there, another page, a wait that ran out) ends the run
// with exit code 1;
// dialogs without a scripted answer end with OK (file dialogs with Cancel), so a run never waits
// for a user.
class VhwxScriptDriver : public wxEvtHandler
{
public:
    // Reads the script; VhError VhFileAccessErr for a file that cannot be read, VhFormatErr for a
    // line that is no step. The window is the program's top window when none is given.
    explicit VhwxScriptDriver(const VhString& path, wxWindow* window = nullptr);
    ~VhwxScriptDriver() override;
    VhwxScriptDriver(const VhwxScriptDriver&) = delete;
    VhwxScriptDriver& operator=(const VhwxScriptDriver&) = delete;

    // Tests keep the program running after the last step.
    void SetQuitAtEnd(bool quit) { m_QuitAtEnd = quit; }
    bool IsDone() const { return m_Done; }
    // 0 when every step was done, 1 when one failed.
    int GetExitCode() const { return m_ExitCode; }
    // What failed, with the script's line number; empty while all went well.
    const VhString& GetFailure() const { return m_Failure; }

    struct Step
    {
        int line;
        std::string command;
        std::string argument;
    };

private:
    class DialogAnswers;

    void OnIdle(wxIdleEvent& event);
    void RunStep(const Step& step);
    void Click(int id);
    void Choose(int id, const std::string& item);
    void Type(int id, const std::string& text);
    void ExpectPage(int page);
    void ExpectLabel(int id, const std::string& text);
    void ExpectStatus(const std::string& text);
    // The bottom banner's status line.
    std::string StatusLine() const;
    // True once the wait step's condition holds; fails when its bound has passed before.
    bool WaitDone(const std::string& command, const std::string& argument);
    VhwxPelto3SlidePanel* SlidePanel() const;
    bool SlidePanelIs(const std::string& state) const;
    // Writes where the panel stands and whether it shows, beside the frame's place.
    void ReportSlidePanel() const;
    void Hover(int id, const std::string& point);
    void HoverTaskButton(VhwxPelto3SlidePanel& panel, wxWindow& control, const wxPoint& at);
    // True once every panel that stands beside the window has painted since the first call;
    // the first call asks them to paint.
    bool PanelsPainted();
    void StopWatchingPaint();
    void OnPanelPaint(wxPaintEvent& event);
    void Screenshot(const std::string& path);
    void Finish(int exitCode);
    wxWindow* Window() const;
    // The control of the window, shown and enabled as a user would need it.
    wxWindow* Reachable(int id) const;

    std::vector<Step> m_Steps;
    size_t m_Next = 0;
    wxWindow* m_Window;
    std::unique_ptr<DialogAnswers> m_Answers;
    bool m_Running = false;
    // When the wait step under way gives up; unset while no wait runs.
    std::optional<std::chrono::steady_clock::time_point> m_WaitEnd;
    bool m_Done = false;
    bool m_QuitAtEnd = true;
    int m_ExitCode = 0;
    VhString m_Failure;
    // The panels a screenshot waits for, and those it watches the painting of, while it waits.
    std::vector<wxWindow*> m_Unpainted;
    std::vector<wxWeakRef<wxWindow>> m_Watched;
    // The clock of the bubble's fade, once a hover step has set it up.
    std::shared_ptr<uint32_t> m_FadeClock;
};

// Starts the driver on the script named by VH_PELTO3_SCRIPT, when it is set; false, after saying
// why on standard error, when the script cannot be read.
bool VhStartScriptDriver();
// Ends the driver started, before the toolkit ends.
void VhStopScriptDriver();
