/*
 * Runs a table of device names through CreateMeasWindow and checks for each which window class
 * comes back and which device name it shows, or that the name is refused with an error. The result
 * depends on the name and on the selection held by the device manager, a singleton that outlives a
 * table row, so the loop sets the selection again before each call. A second test stores a scan
 * mode in the application preferences first and then checks that the new window starts with it.
 * Windows made here are given back with Release.
 */
#include "VhAppMeasWindowFactory.h"

#include "VhAppMeasBarbieriSpectroReflective.h"
#include "VhAppMeasHandheldReflective.h"
#include "VhAppMeasPulseReflective.h"
#include "VhAppMeasTechkonReflective.h"
#include "VhAppMeasVirtualReflective.h"
#include "VhError.h"
#include "VhMeasDeviceMgr.h"
#include "VhMeasWindowTestHost.h"

#include <gtest/gtest.h>

#include <typeinfo>

namespace
{
// One call of the factory: the two inputs, then the expected outcome. Rows with a null type leave
// the window name null as well, since there is no window to ask.
struct MeasWindowFactoryCase
{
    const char* name;
    // The device manager's selection; nullptr leaves none.
    const char* selected;
    // nullptr: the name is refused with VhUndefProc.
    const std::type_info* made;
    // The device-name text of the new window.
    const char* windowName;
};

// The window shows the requested name, except that an empty request shows the name of the
// selection. One long name with a slash is accepted while a two-word short form of it is refused,
// so a partial match is not enough.
const MeasWindowFactoryCase kMeasWindowFactoryCases[] = {
    {"eye-one", nullptr, &typeid(VhAppMeasi1Reflective), "eye-one"},
    {"eye-one pro", nullptr, &typeid(VhAppMeasi1Reflective), "eye-one pro"},
    {"eye-one pro 2", nullptr, &typeid(VhAppMeasi1Reflective), "eye-one pro 2"},
    {"Pulse", nullptr, &typeid(VhAppMeasPulseReflective), "Pulse"},
    {"datacolor 1005", nullptr, &typeid(VhAppMeasDataColor1005Reflective), "datacolor 1005"},
    {"Spyder3Print SR", nullptr, &typeid(VhAppMeasDataColor1005Reflective), "Spyder3Print SR"},
    {"Virtual Device", nullptr, &typeid(VhAppMeasVirtualReflective), "Virtual Device"},
    {"Profile Device", nullptr, &typeid(VhAppMeasVirtualReflective), "Profile Device"},
    {"Profile Device (gamma)", nullptr, &typeid(VhAppMeasVirtualReflective),
     "Profile Device (gamma)"},
    {"File Device", nullptr, &typeid(VhAppMeasVirtualReflective), "File Device"},
    {"ColorMunki", nullptr, &typeid(VhAppMeasMunkiReflective), "ColorMunki"},
    {"Konica Minolta FD-7/5", nullptr, &typeid(VhAppMeasKMFDReflective), "Konica Minolta FD-7/5"},
    {"barbieri Spectro LFP/Spectropad", nullptr, &typeid(VhAppMeasBarbieriSpectroReflective),
     "barbieri Spectro LFP/Spectropad"},
    {"barbieri Spectropad", nullptr, nullptr, nullptr},
    {"TECHKON SpectroDens", nullptr, &typeid(VhAppMeasTechkonReflective), "TECHKON SpectroDens"},
    {"TECHKON SpectroJet", nullptr, &typeid(VhAppMeasTechkonReflective), "TECHKON SpectroJet"},
    // An empty name is the manager's selection.
    {"", "ColorMunki", &typeid(VhAppMeasMunkiReflective), "ColorMunki"},
    {"", nullptr, nullptr, nullptr},
    // Byte for byte: other letter case, a trailing space or a shorter name are other names.
    {"EYE-ONE PRO 2", nullptr, nullptr, nullptr},
    {"eye-one Pro 2", nullptr, nullptr, nullptr},
    {"eye-one pro 2 ", nullptr, nullptr, nullptr},
    {"eye-on", nullptr, nullptr, nullptr},
    {"pulse", nullptr, nullptr, nullptr},
    {"Unknown Instrument", nullptr, nullptr, nullptr},
    // The spectral virtual device is known by the selection only, and then takes any name.
    {"Virtual Device (spectral)", "Virtual Device (spectral)", &typeid(VhAppMeasVirtualReflective),
     "Virtual Device (spectral)"},
    {"Virtual Device (spectral)", "ColorMunki", nullptr, nullptr},
    {"Virtual Device (spectral)", nullptr, nullptr, nullptr},
    {"", "Virtual Device (spectral)", &typeid(VhAppMeasVirtualReflective),
     "Virtual Device (spectral)"},
    {"Unknown Instrument", "Virtual Device (spectral)", &typeid(VhAppMeasVirtualReflective),
     "Unknown Instrument"},
    // The table's earlier rows still win over the selection.
    {"eye-one", "Virtual Device (spectral)", &typeid(VhAppMeasi1Reflective), "eye-one"},
};

class VhAppMeasWindowFactoryTest : public VhMeasWindowTestHost
{
};

TEST_F(VhAppMeasWindowFactoryTest, DeviceNamesMakeTheirInstrumentWindows)
{
    for (const MeasWindowFactoryCase& row : kMeasWindowFactoryCases)
    {
        SCOPED_TRACE(std::string("name \"") + row.name + "\" selected \"" +
                     (row.selected ? row.selected : "") + "\"");
        // Called for rows without a selection too, with an empty name, because the manager would
        // otherwise still hold the choice of the row before.
        VhMeasDeviceMgr::GetInstance()->SelectDevice(row.selected ? row.selected : "");
        if (!row.made)
        {
            try
            {
                VhAppMeasReflectiveBase* window = CreateMeasWindow(row.name);
                ADD_FAILURE() << "made " << typeid(*window).name();
                window->Release();
            }
            catch (const VhError& error)
            {
                EXPECT_EQ(error.GetCode(), VhUndefProc);
            }
            continue;
        }
        VhAppMeasReflectiveBase* window = CreateMeasWindow(row.name);
        // An assertion that ends the test here, because the lines below dereference the window.
        ASSERT_NE(window, nullptr);
        // typeid of the dereferenced pointer gives the class of the object itself, so a class
        // derived from the expected one would fail too.
        EXPECT_EQ(typeid(*window), *row.made);
        EXPECT_STREQ(window->GetDeviceName().CStr(), row.windowName);
        window->Release();
    }
}

// The eye-one reads the mode saved for its device name, not the one of an unnamed window.
TEST_F(VhAppMeasWindowFactoryTest, EyeOneTakesTheModeSavedForItsName)
{
    VhApplication* application = VhGetApplication();
    ASSERT_NE(application, nullptr);
    // The key is the device name with "-ReflectiveScanMode" appended. It is written before the
    // window is made, and the stored "1" comes back as ModePatchColumn.
    application->GetPreferences()->SetKeyString("eye-one pro-ReflectiveScanMode", "1");
    VhAppMeasReflectiveBase* window = CreateMeasWindow("eye-one pro");
    EXPECT_EQ(window->GetMeasureMode(), VhAppMeasReflectiveBase::ModePatchColumn);
    window->Release();
}
} // namespace
