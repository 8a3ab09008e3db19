#include "VhBuffer.h"
#include "VhDataBase.h"
#include "VhError.h"
#include "VhFileSpec.h"
#include "VhLibrary.h"
#include "VhModuleMgr.h"
#include "VhTestDebugCapture.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace
{
namespace fs = std::filesystem;

int g_Created = 0;
int g_Destroyed = 0;
int g_Tag = 0;

void* CreateBuiltin(void*)
{
    ++g_Created;
    return &g_Tag;
}
void* CreateOther(void*)
{
    return &g_Destroyed;
}
void* CreateNothing(void*)
{
    return nullptr;
}
void DestroyBuiltin(void*)
{
    ++g_Destroyed;
}

VhFileSpec Spec(const fs::path& path)
{
    VhFileSpec spec;
    spec.SetPath(path.string().c_str());
    return spec;
}

template <class T> T Proc(VhLibrary* library, const char* name)
{
    return reinterpret_cast<T>(library->GetProc(name));
}

// Every test gets a fresh process-wide manager and its own plug-in folder.
class VhModuleMgrTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VhModuleMgr::DeleteInstance();
        manager = VhModuleMgr::GetInstance();
        folder = VhTestFolder();
        fs::create_directories(folder / "PlugIns");
        g_Created = g_Destroyed = 0;
    }
    void TearDown() override
    {
        VhModuleMgr::DeleteInstance();
        VhModuleMgrSetHostServices(nullptr);
    }

    fs::path PlugIn(const char* source, const std::string& name)
    {
        const fs::path target = folder / "PlugIns" / name;
        fs::copy_file(source, target, fs::copy_options::overwrite_existing);
        return target;
    }
    void Write(const std::string& name, const std::string& text)
    {
        VhWriteTestFile(folder / "PlugIns" / name, text);
    }
    VhFileSpec PlugInFolder() { return Spec(folder / "PlugIns"); }

    VhModuleMgr* manager = nullptr;
    fs::path folder;
};

TEST_F(VhModuleMgrTest, ASecondRegistrationReplacesTheFirstInPlace)
{
    EXPECT_EQ(manager->Register(&CreateBuiltin, nullptr, "PixMapTiff", "VhPixMap"), 0);
    EXPECT_EQ(manager->Register(&CreateBuiltin, nullptr, "PixMapJpeg", "VhPixMap"), 1);
    EXPECT_EQ(manager->Register(&CreateOther, &DestroyBuiltin, "PixMapTiff", "Other"), 0);
    EXPECT_EQ(manager->GetCount(), 2);
    VhString name, base;
    manager->GetEntry(0, name, base);
    EXPECT_STREQ(name.CStr(), "PixMapTiff");
    EXPECT_STREQ(base.CStr(), "Other");
    EXPECT_EQ(manager->CreateObject("PixMapTiff"), &g_Destroyed);
    EXPECT_EQ(manager->GetLibraryOf(0), nullptr);

    // Nothing without a create function or a name.
    EXPECT_EQ(manager->Register(nullptr, nullptr, "X", ""), -1);
    EXPECT_EQ(manager->Register(&CreateBuiltin, nullptr, "", ""), -1);
    EXPECT_EQ(manager->Register(&CreateBuiltin, nullptr, nullptr, ""), -1);
    EXPECT_EQ(manager->GetCount(), 2);

    manager->Unregister("PixMapTiff");
    manager->Unregister("NotThere");
    EXPECT_EQ(manager->FindEntry("PixMapTiff"), -1);
    EXPECT_EQ(manager->FindEntry("PixMapJpeg"), 0);
    EXPECT_EQ(manager->FindEntry("pixmapjpeg"), -1);
}

TEST_F(VhModuleMgrTest, ObjectsThatCannotBeMadeThrowClassNotRegisteredWithTheName)
{
    manager->Register(&CreateNothing, nullptr, "Empty", "");
    manager->Register(&CreateBuiltin, &DestroyBuiltin, "Builtin", "");
    const VhError missing = VhErrorOf([&] { manager->CreateObject("Missing"); });
    EXPECT_EQ(missing.GetCode(), VhClassNotRegistered);
    EXPECT_STREQ(missing.GetText(), "Missing");
    const VhError empty = VhErrorOf([&] { manager->CreateObject("Empty"); });
    EXPECT_EQ(empty.GetCode(), VhClassNotRegistered);
    EXPECT_STREQ(empty.GetText(), "Empty");

    void* object = manager->CreateObject("Builtin");
    EXPECT_EQ(g_Created, 1);
    manager->DestroyObject("Builtin", object);
    manager->DestroyObject("Missing", object);
    manager->DestroyObject("Empty", object);
    EXPECT_EQ(g_Destroyed, 1);
    EXPECT_EQ(VhModuleMgrCreateCallback("Missing"), nullptr);
    EXPECT_EQ(VhModuleMgrCreateCallback(nullptr), nullptr);
    EXPECT_EQ(VhModuleMgrCreateCallback("Builtin"), &g_Tag);
}

TEST_F(VhModuleMgrTest, BadEntryIndicesThrowIndexError)
{
    manager->Register(&CreateBuiltin, nullptr, "Builtin", "");
    VhString name, base;
    EXPECT_EQ(VhErrorCodeOf([&] { manager->GetEntry(1, name, base); }), VhIndexError);
    EXPECT_EQ(VhErrorCodeOf([&] { manager->GetEntry(-1, name, base); }), VhIndexError);
    EXPECT_EQ(VhErrorCodeOf([&] { manager->GetBaseName(5); }), VhIndexError);
    EXPECT_EQ(VhErrorCodeOf([&] { manager->GetLibraryOf(1); }), VhIndexError);
    EXPECT_EQ(manager->GetLibraryOf(-1), nullptr);
}

TEST_F(VhModuleMgrTest, AFolderLoadRegistersPlugInsAndNamesTheFilesThatAreNoLibraries)
{
    static const VhHostServices services = {VH_HOST_SERVICES_VERSION, 0, &VhModuleMgrCreateCallback,
                                            nullptr, nullptr};
    VhModuleMgrSetHostServices(&services);
    PlugIn(VH_TEST_PLUGIN_ONE, "libVhTestPluginOne.so");
    Write("notalib.so", "This is text, not a shared object.\n");
    Write("readme.txt", "Put plug-ins here.\n");

    const VhError error = VhErrorOf([&] { manager->LoadLibraries(PlugInFolder(), 1); });
    EXPECT_EQ(error.GetCode(), VhLibraryNLoadErr);
    EXPECT_STREQ(error.GetText(), "Couldn't load librarie(s): notalib.so");
    EXPECT_STREQ(manager->GetLoadFailures().CStr(), "notalib.so");

    // The library that loaded stays loaded and registered.
    const int32_t widget = manager->FindEntry("OneWidget");
    ASSERT_GE(widget, 0);
    EXPECT_STREQ(manager->GetBaseName(widget).CStr(), "VhTestBase");
    VhLibrary* library = manager->GetLibraryOf(widget);
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(manager->GetLibraryOf(manager->FindEntry("OneEcho")), library);
    EXPECT_EQ(Proc<const VhHostServices* (*)()>(library, "VhTestPluginServices")(), &services);
    EXPECT_EQ(Proc<int (*)()>(library, "VhTestPluginInitCount")(), 1);

    // Objects come from the plug-in and go back to it.
    void* object = manager->CreateObject("OneWidget");
    EXPECT_EQ(Proc<int (*)(const void*)>(library, "VhTestPluginWidgetMagic")(object), 0x57494447);
    EXPECT_EQ(Proc<int (*)()>(library, "VhTestPluginLiveObjects")(), 1);
    manager->DestroyObject("OneWidget", object);
    EXPECT_EQ(Proc<int (*)()>(library, "VhTestPluginLiveObjects")(), 0);
    // Plug-ins make objects of other plug-ins through the host services.
    object = services.createModule("OneWidget");
    EXPECT_NE(object, nullptr);
    manager->DestroyObject("OneWidget", object);

    // A clean load empties the failure list.
    fs::remove(folder / "PlugIns" / "notalib.so");
    VhModuleMgr::DeleteInstance();
    manager = VhModuleMgr::GetInstance();
    EXPECT_NO_THROW(manager->LoadLibraries(PlugInFolder(), 1));
    EXPECT_TRUE(manager->GetLoadFailures().IsEmpty());
    EXPECT_GE(manager->FindEntry("OneEcho"), 0);
}

TEST_F(VhModuleMgrTest, WithoutHostServicesInitPluginIsNotCalled)
{
    PlugIn(VH_TEST_PLUGIN_TWO, "libVhTestPluginTwo.so");
    manager->LoadLibraries(PlugInFolder(), 1);
    VhLibrary* library = manager->GetLibraryOf(manager->FindEntry("TwoWidget"));
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(Proc<int (*)()>(library, "VhTestPluginInitCount")(), 0);
}

TEST_F(VhModuleMgrTest, APluginsListLoadsTheNamedLibrariesBesideItAndRefusesPaths)
{
    fs::create_directories(folder / "PlugIns" / "listed");
    fs::copy_file(VH_TEST_PLUGIN_TWO, folder / "PlugIns" / "listed" / "libVhTestPluginTwo.so");
    std::ofstream(folder / "PlugIns" / "listed" / "Plugins.txt", std::ios::binary)
        << "first = VhTestPluginTwo.dll\r\n"
        << "second = Missing.dll\r\n"
        << "third = ../libVhTestPluginOne.so\r\n"
        << "fourth = sub/libX.so\r\n";
    PlugIn(VH_TEST_PLUGIN_ONE, "libVhTestPluginOne.so");

    // Depth 2 reaches the list's folder; its library is also a ".so" of that folder.
    const VhError error = VhErrorOf([&] { manager->LoadLibraries(PlugInFolder(), 2); });
    EXPECT_EQ(error.GetCode(), VhLibraryNLoadErr);
    const std::string failures = manager->GetLoadFailures().CStr();
    EXPECT_NE(failures.find("libMissing.so"), std::string::npos) << failures;
    EXPECT_NE(failures.find("../libVhTestPluginOne.so"), std::string::npos) << failures;
    EXPECT_NE(failures.find("sub/libX.so"), std::string::npos) << failures;
    EXPECT_EQ(error.GetText(), "Couldn't load librarie(s): " + failures);
    EXPECT_GE(manager->FindEntry("TwoWidget"), 0);
    EXPECT_GE(manager->FindEntry("OneWidget"), 0);
}

TEST_F(VhModuleMgrTest, AListHandedInDirectlyLoadsInItsOrder)
{
    fs::copy_file(VH_TEST_PLUGIN_ONE, folder / "PlugIns" / "libone.so");
    fs::copy_file(VH_TEST_PLUGIN_TWO, folder / "PlugIns" / "libtwo.so");
    VhDataBase list;
    list.SetString("0", "two.dll");
    list.SetString("1", "..");
    list.SetString("2", "one.dll");
    manager->LoadLibraryList(list, PlugInFolder());
    ASSERT_EQ(manager->GetLibraryCount(), 2);
    EXPECT_EQ(manager->GetLibrary(0)->GetFileSpec().GetFileName(), VhString("libtwo.so"));
    EXPECT_EQ(manager->GetLibrary(1)->GetFileSpec().GetFileName(), VhString("libone.so"));
    EXPECT_STREQ(manager->GetLoadFailures().CStr(), "..");
}

TEST_F(VhModuleMgrTest, UnloadingDropsTheClassesAndFreesTheSlotForTheNextLibrary)
{
    const fs::path one = PlugIn(VH_TEST_PLUGIN_ONE, "libVhTestPluginOne.so");
    const fs::path two = PlugIn(VH_TEST_PLUGIN_TWO, "libVhTestPluginTwo.so");
    manager->Register(&CreateBuiltin, nullptr, "Builtin", "");
    manager->LoadLibrary(Spec(one));
    manager->LoadLibrary(Spec(two));
    ASSERT_EQ(manager->GetLibraryCount(), 2);
    EXPECT_EQ(manager->GetCount(), 5);

    VhLibrary* first = manager->GetLibrary(0);
    manager->UnloadLibrary(first);
    EXPECT_EQ(manager->FindEntry("OneWidget"), -1);
    EXPECT_EQ(manager->FindEntry("OneEcho"), -1);
    EXPECT_GE(manager->FindEntry("TwoEcho"), 0);
    EXPECT_GE(manager->FindEntry("Builtin"), 0);
    EXPECT_EQ(manager->GetLibraryCount(), 2);
    EXPECT_EQ(manager->GetLibrary(0), nullptr);
    manager->UnloadLibrary(nullptr);

    manager->LoadLibrary(Spec(one));
    EXPECT_NE(manager->GetLibrary(0), nullptr);
    EXPECT_EQ(manager->GetLibraryOf(manager->FindEntry("OneWidget")), manager->GetLibrary(0));
    EXPECT_EQ(manager->GetLibraryCount(), 2);

    manager->UnloadAll();
    EXPECT_EQ(manager->GetLibraryCount(), 0);
    EXPECT_EQ(manager->GetCount(), 1);
}

TEST_F(VhModuleMgrTest, ReloadingLoadsTheClassLibraryAgainFromItsFile)
{
    const fs::path one = PlugIn(VH_TEST_PLUGIN_ONE, "libVhTestPluginOne.so");
    manager->Register(&CreateBuiltin, nullptr, "Builtin", "");
    manager->LoadLibrary(Spec(one));
    manager->ReloadLibraryOf("OneEcho");
    manager->ReloadLibraryOf("Builtin");
    manager->ReloadLibraryOf("Missing");
    EXPECT_EQ(manager->GetLibraryCount(), 1);
    const int32_t echo = manager->FindEntry("OneEcho");
    ASSERT_GE(echo, 0);
    EXPECT_EQ(manager->GetLibraryOf(echo)->GetFileSpec().GetPath(), VhString(one.string().c_str()));
    EXPECT_STREQ(VhCallGenericModule("OneEcho", "a", "b").CStr(), "a|b");
}

TEST_F(VhModuleMgrTest, ListWritesTheEntriesOfABaseWithTheirOrigin)
{
    const fs::path one = PlugIn(VH_TEST_PLUGIN_ONE, "libVhTestPluginOne.so");
    manager->Register(&CreateBuiltin, nullptr, "PixMapTiff", "VhPixMap");
    manager->LoadLibrary(Spec(one));
    manager->Register(&CreateBuiltin, nullptr, "PixMapJpeg", "VhPixMap");

    VhBuffer pixMaps;
    manager->List(pixMaps, "VhPixMap");
    EXPECT_STREQ(pixMaps.ToString().CStr(),
                 "0: PixMapTiff VhPixMap internal\n1: PixMapJpeg VhPixMap internal\n");
    VhBuffer all;
    manager->List(all, "");
    const std::string expected = "0: PixMapTiff VhPixMap internal\n1: OneWidget VhTestBase from " +
                                 one.string() + "\n2: OneEcho Generic Module from " + one.string() +
                                 "\n3: PixMapJpeg VhPixMap internal\n";
    EXPECT_EQ(std::string(all.ToString().CStr()), expected);
}

TEST_F(VhModuleMgrTest, GenericModulesRunTextInTextOut)
{
    PlugIn(VH_TEST_PLUGIN_ONE, "libVhTestPluginOne.so");
    manager->LoadLibraries(PlugInFolder(), 1);
    EXPECT_STREQ(VhCallGenericModule("OneEcho", "GetGlobalData", "Key").CStr(),
                 "GetGlobalData|Key");
    VhLibrary* library = manager->GetLibraryOf(manager->FindEntry("OneEcho"));
    EXPECT_EQ(Proc<int (*)()>(library, "VhTestPluginLiveObjects")(), 0);
    // Longer answers are cut at the capacity the module is given.
    const std::string longText(5000, 'x');
    EXPECT_EQ(VhCallGenericModule("OneEcho", longText.c_str(), "").Length(), 4093);
    EXPECT_EQ(VhErrorCodeOf([] { VhCallGenericModule("Missing", "", ""); }), VhNotFound);
    EXPECT_EQ(VhErrorCodeOf([] { VhCallGenericModule("OneWidget", "", ""); }), VhArgErr);
}

TEST_F(VhModuleMgrTest, IgnoredAndNonLibraryFilesAreNotLoaded)
{
    const fs::path one = PlugIn(VH_TEST_PLUGIN_ONE, "libVhTestPluginOne.so");
    const fs::path text = folder / "PlugIns" / "plugin.dll";
    fs::copy_file(VH_TEST_PLUGIN_TWO, text);
    VhTestDebugCapture capture({0});
    manager->AddIgnorePattern("*PluginOne*");
    manager->LoadLibrary(Spec(one));
    EXPECT_EQ(manager->GetLibraryCount(), 0);
    EXPECT_EQ(capture.Lines(0), (std::vector<std::string>{"Ignored library " + one.string()}));

    // Only ".so" files are plug-ins, whatever they hold.
    EXPECT_EQ(VhErrorCodeOf([&] { manager->LoadLibrary(Spec(text)); }), VhLibraryNLoadErr);
    EXPECT_EQ(manager->GetLibraryCount(), 0);
    EXPECT_STREQ(manager->GetLoadFailures().CStr(), "plugin.dll");
}

TEST_F(VhModuleMgrTest, TheCompanionLibraryIsTriedOnceBeforeTheFirstMatchingPlugIn)
{
    const fs::path special = PlugIn(VH_TEST_PLUGIN_ONE, "libVhZEROdaderTest.so");
    VhTestDebugCapture capture({0});
    manager->LoadLibrary(Spec(special));
    manager->UnloadAll();
    manager->LoadLibrary(Spec(special));
    int tries = 0;
    for (const std::string& line : capture.Lines(0))
        if (line.rfind("Couldn't load library: ", 0) == 0 &&
            line.find("libDIZUZO.so") != std::string::npos)
            ++tries;
    // Not shipped with the tests: one failed try, logged once.
    EXPECT_EQ(tries, 1);
    EXPECT_GE(manager->FindEntry("OneWidget"), 0);
}

TEST_F(VhModuleMgrTest, PlugInsComeFromThePlugInsFolderOfTheProgram)
{
    const VhString path = VhModuleMgr::GetPlugInFolder().GetPath();
    const std::string expected = fs::read_symlink("/proc/self/exe").parent_path() / "PlugIns";
    EXPECT_EQ(std::string(path.CStr()), expected);
}

TEST_F(VhModuleMgrTest, DeletingTheManagerUnloadsAndClearsTheInstance)
{
    PlugIn(VH_TEST_PLUGIN_ONE, "libVhTestPluginOne.so");
    manager->LoadLibraries(PlugInFolder(), 1);
    VhModuleMgr::DeleteInstance();
    VhModuleMgr* fresh = VhModuleMgr::GetInstance();
    EXPECT_EQ(fresh->GetCount(), 0);
    EXPECT_EQ(fresh->GetLibraryCount(), 0);
    // The callbacks reach the process-wide manager.
    EXPECT_EQ(VhModuleMgrRegisterCallback(&CreateBuiltin, nullptr, "ViaCallback", "X"), 0);
    VhModuleMgrUnregisterCallback(nullptr, nullptr, "ViaCallback");
    EXPECT_EQ(fresh->GetCount(), 0);
}
} // namespace
