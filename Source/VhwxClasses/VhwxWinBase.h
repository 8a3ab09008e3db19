#pragma once

#include "VhCommObject.h"
#include "VhString.h"

#include <wx/event.h>

#include <cstdint>

class wxWindow;

// An endpoint of the user-interface program.
class VhwxCommObject : public VhCommObject
{
public:
    explicit VhwxCommObject(int32_t partner) : VhCommObject(partner) {}
};

// What every top-level window that an engine window model drives has in common: closing is asked
// of the model, the engine may retitle, raise and place the window, the geometry is remembered per
// window name in the engine's preferences, F1 asks for help and standard dialogs addressed to the
// window open with it as parent. The partner handle is the model's; 0 means no model.
//
// The toolkit owns the window: Release never deletes it, and a window whose destruction is
// pending ignores messages.
class VhwxWinBase : public VhwxCommObject
{
public:
    explicit VhwxWinBase(int32_t engineHandle) : VhwxCommObject(engineHandle) {}

    void Release() override;
    int32_t HandleMessage(const VhCommMessage& message) override;
    // While the engine handles the message, the window is the one it answers.
    int32_t SendToApp(const VhCommMessage& message) override;
    // The window whose message the engine handles just now, null outside one: a box the engine
    // asks for without a window of its own stands over that window.
    static wxWindow* GetAnsweredWindow();

    // Stores " x y width height" as "GUI/<window name>" in the engine's preferences.
    virtual void SaveGeometry();
    // Names the window uniquely after the text (its own name when empty), places it as stored for
    // that name or centres it, and from then on saves the geometry at every move, resize and
    // close. Null when there is no toolkit window.
    virtual VhwxWinBase* RestoreGeometry(const VhString& name);
    // Places the window as the geometry says when its name is exactly the given one.
    virtual void ApplyGeometry(const VhString& name, const VhString& geometry);
    // Blanks become '-'; "-2" to "-999" is appended while another window has the name.
    virtual void MakeUniqueName(const VhString& text);
    // The control's text becomes its translation, the text being key and default.
    virtual void TranslateControl(int id);
    virtual wxWindow* GetWindow() = 0;
    virtual void CloseWindow() = 0;
    // Asks the model to close the window; without a model the window closes at once.
    virtual void RequestClose(wxCloseEvent& event);
    // Command 1101 asks to close; other commands go on.
    virtual void OnCommandClose(wxCommandEvent& event);
    virtual void OnMove(wxMoveEvent& event);
    virtual void OnSize(wxSizeEvent& event);
    virtual void RouteStandardDialog(const VhCommMessage& message, wxWindow* window);
    virtual void ShowHelp(const VhString& topic);

    bool IsSavingGeometry() const { return m_SavesGeometry; }

protected:
    // The close, move and size events of the window go to the operations above.
    void BindWindowEvents(wxWindow* window);
    // True without a window or while its destruction is pending: messages are then ignored.
    bool IsGoing();
    // Saves the geometry when RestoreGeometry has run.
    void SaveGeometryIfRestored();

private:
    bool m_SavesGeometry = false;
};

// The toolkit style of a window base: a resizable window gets minimise and maximise boxes too.
long VhWindowBaseStyle(long style);
