#pragma once

#include "VhwxApp.h"

#include "VhFileSpec.h"
#include "VhString.h"

class VhWinLibrary;

// The program's application: loads and binds the engine library at start and releases it at the
// end.
class VhProfilerwxApp : public VhwxApp
{
public:
    VhProfilerwxApp() = default;

    bool OnInit() override;
    int OnExit() override;
    // The engine's splash model opens the splash window (outside the partner edition); the rest
    // as every application.
    int32_t HandleMessage(const VhCommMessage& message) override;

    // Loads the engine library and installs the program's message function; false, after telling
    // the user, when the library cannot be loaded.
    bool BindEngine(const VhFileSpec& library);
    VhWinLibrary* GetEngineLibrary() const { return m_Library; }

private:
    void LoadLanguageFiles();
    // Settles the edition in the settings data base; returns the engine library's name.
    VhString SettleEdition(const VhString& applicationName);

    VhWinLibrary* m_Library = nullptr;
};
