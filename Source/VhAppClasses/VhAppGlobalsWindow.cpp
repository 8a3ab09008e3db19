/*
 * Lets the user interface edit the global settings as one block of text. A registered open command
 * creates the model, which opens its window and sends it the whole text. Later messages apply,
 * reload, reset or save the settings, and each of these except a plain apply answers with the text
 * as it now stands. Applying a text with a changed log file name also moves the debug log at once.
 */
#include "VhAppGlobalsWindow.h"

#include "VhAppLogFile.h"
#include "VhAppWindowTools.h"
#include "VhCommandFactory.h"
#include "VhCommandNames.h"
#include "VhGlobalData.h"
#include "VhObjectMgr.h"

#include <string>

namespace
{
constexpr int32_t OpenGlobalsWindow = 4650;
// The limit the engine gives its log at start.
constexpr int32_t LogMaxLength = 10000000;

void OpenGlobals(const VhCommMessage&)
{
    (new VhAppGlobalsWindow())->Start();
}

VhCommandRegistration g_GlobalsCommand(OpenGlobalsWindow, &OpenGlobals);
} // namespace

void VhSetupLogFileFromSetting(const VhString& logFileName)
{
    // "logs/run/App" is split at its last slash into folder "logs/run" and name "App"; "App" alone
    // leaves the folder empty.
    const std::string text(logFileName.CStr(), size_t(logFileName.Length()));
    const size_t slash = text.rfind('/');
    if (slash == std::string::npos)
    {
        VhSetupLogFile(logFileName, VhString(), LogMaxLength);
        return;
    }
    VhSetupLogFile(VhString(text.substr(slash + 1).c_str()),
                   VhString(text.substr(0, slash).c_str()), LogMaxLength);
}

VhAppGlobalsWindow::VhAppGlobalsWindow() : VhCommObject(0, true)
{
    SetPartner(GetHandle());
}

void VhAppGlobalsWindow::Start()
{
    SendToUI(VhCommMessage(OpenGlobalsWindow, 0, GetHandle(), VhString(""), 0));
    Refresh();
}

void VhAppGlobalsWindow::Refresh()
{
    SendToUI(VhCommMessage(VhGlobalsText, GetPartner(), 0, VhGlobalDataToText(), 0));
}

void VhAppGlobalsWindow::ApplyText(const VhString& text)
{
    // The name is compared before and after, so an unchanged name does not set up the log again
    // and write another run header.
    const VhString before = VhGlobalDataGetString("LogFileName", VhString(""), false);
    VhGlobalDataReadFromText(text);
    const VhString after = VhGlobalDataGetString("LogFileName", VhString(""), false);
    if (!(after == before)) VhSetupLogFileFromSetting(after);
}

int32_t VhAppGlobalsWindow::HandleMessage(const VhCommMessage& message)
{
    switch (message.GetCommand())
    {
    case VhGlobalsApply:
        ApplyText(message.GetText());
        break;
    case VhGlobalsRefresh:
        Refresh();
        break;
    case VhGlobalsReload:
        VhGlobalDataLoad();
        Refresh();
        break;
    case VhGlobalsReset:
        VhGlobalDataReset();
        Refresh();
        break;
    case VhGlobalsSave:
        // Applying first makes the saved settings include the edits that came with this message.
        ApplyText(message.GetText());
        VhGlobalDataSave();
        Refresh();
        break;
    case VhCloseWindow:
        Close();
        break;
    default:
        break;
    }
    return 0;
}

void VhAppGlobalsWindow::Close()
{
    // The flag is set before the close message goes out, so a close that comes back during the
    // send cannot release the model twice.
    if (m_Closed) return;
    m_Closed = true;
    VhObjectMgr::Instance()->RemoveObject(this);
    VhCloseWindowModel(this);
}
