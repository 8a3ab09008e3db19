#pragma once

#include "VhCommObject.h"

#include <cstdint>

// The model of the developer window that edits the global settings as data-base text.
class VhAppGlobalsWindow : public VhCommObject
{
public:
    VhAppGlobalsWindow();

    VH_CAST_CLASS(VhAppGlobalsWindow, VhCommObject)
    int32_t HandleMessage(const VhCommMessage& message) override;

    // Opens the window and sends the settings.
    void Start();
    void Refresh();
    // Replaces the global settings by the text's entries; a new "LogFileName" moves the log.
    void ApplyText(const VhString& text);

private:
    void Close();

    bool m_Closed = false;
};

// "LogFileName" names the log as VhSetupLogFile does: an optional folder and the name that
// "Log.txt" follows; empty switches the log off.
void VhSetupLogFileFromSetting(const VhString& logFileName);
