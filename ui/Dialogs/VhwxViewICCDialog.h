#pragma once

#include "VhwxFrame.h"

#include <wx/panel.h>

#include <cstdint>
#include <set>
#include <vector>

class VhwxBook;
class VhwxGraphPane;
class wxListEvent;

// A page of the profile inspector, bound to the engine's panel model by its handle.
class wxVhViewICCPanel : public wxPanel, public VhwxCommObject
{
public:
    wxVhViewICCPanel(wxWindow* parent, int32_t partner);

    // The toolkit owns the panel.
    void Release() override;
    // A commit request runs Commit; the kinds add their content commands.
    int32_t HandleMessage(const VhCommMessage& message) override;
    virtual void Commit() {}
};

// A text page: the text dump, hex and header pages show what the engine sends under their own
// command and send the field's text back under it on commit.
class wxVhViewICCTextPanel : public wxVhViewICCPanel
{
public:
    wxVhViewICCTextPanel(wxWindow* parent, int32_t partner, int32_t contentCommand, bool rich);

    int32_t HandleMessage(const VhCommMessage& message) override;
    void Commit() override;

private:
    int32_t m_ContentCommand;
};

class wxVhViewICCTextDumpPanel : public wxVhViewICCTextPanel
{
public:
    wxVhViewICCTextDumpPanel(wxWindow* parent, int32_t partner);
};

class wxVhViewICCHeaderPanel : public wxVhViewICCTextPanel
{
public:
    // Button clicks that reach the header page end there.
    wxVhViewICCHeaderPanel(wxWindow* parent, int32_t partner);
};

class wxVhViewICCHexDumpPanel : public wxVhViewICCTextPanel
{
public:
    wxVhViewICCHexDumpPanel(wxWindow* parent, int32_t partner);
};

// The curve page: curves drawn over x from 0 to 1 in the colour last sent.
class wxVhViewICCGraphPanel : public wxVhViewICCPanel
{
public:
    wxVhViewICCGraphPanel(wxWindow* parent, int32_t partner);

    int32_t HandleMessage(const VhCommMessage& message) override;
    VhwxGraphPane* GetGraphPane() const { return m_Graph; }

private:
    VhwxGraphPane* m_Graph;
    VhString m_CurveColor = "0 0 0";
};

// The profile inspector's window: the tag list, the mode choice, the profile information and one
// page per view the engine opened. The engine's inspector model fills it and hears what the user
// does.
class VhwxViewICCDialog : public VhwxFrame
{
public:
    explicit VhwxViewICCDialog(int32_t engineHandle);

    int32_t HandleMessage(const VhCommMessage& message) override;
    // Entries the engine added go to it (the save-copy file and the signature asked first); the
    // rest as every frame.
    void OnMenuCommand(wxCommandEvent& event) override;

    int32_t GetPanelCount() const { return static_cast<int32_t>(m_Panels.size()); }
    wxVhViewICCPanel* GetPanel(int32_t index) const { return m_Panels.at(size_t(index)); }
    VhwxBook* GetBook() const { return m_Book; }

private:
    void SendToEngine(int32_t command, int32_t value1, const VhString& text);
    void AddTagRow(const VhString& text);
    void OpenPanel(wxVhViewICCPanel* panel);
    void ActivatePanel(int32_t handle);
    void AnswerSelectionQuery(int32_t target);
    // Asks for a new signature of the first selected tag and sends it.
    void EditSignature();
    void OnControl(wxCommandEvent& event);
    void OnTagSelected(wxListEvent& event);
    void OnTagActivated(wxListEvent& event);

    std::vector<wxVhViewICCPanel*> m_Panels;
    VhwxBook* m_Book = nullptr;
    // The menu ids the engine added: only these go back to it.
    std::set<int> m_EngineMenuIds;
};
