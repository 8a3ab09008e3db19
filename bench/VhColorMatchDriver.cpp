// Converts one image file as the image colour conversion window does when it opens with its last
// choices and Start is pressed, without the window: the process that bench/VhColorMatchBench
// times beside LittleCMS's tificc.
//   VhColorMatchDriver <source image> <source profile> <destination profile> <destination image>
//                      <intent>
// Both profiles are listed from their folders, as installed profiles are. On success it prints
// the seconds of opening the window's model (the profile lists and the source's header) and of
// the conversion.

#include "VhAppColorMatch.h"
#include "VhApplication.h"
#include "VhBenchHome.h"
#include "VhCommandNames.h"
#include "VhDataBase.h"
#include "VhError.h"
#include "VhModuleMgr.h"
#include "VhPixMapJpeg.h"
#include "VhPixMapPSD.h"
#include "VhPixMapTiff.h"
#include "VhProfileList.h"
#include "VhSystem.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace
{
namespace fs = std::filesystem;

double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

int Convert(char** argv)
{
    const fs::path source = fs::absolute(argv[1]);
    const fs::path sourceProfile = fs::absolute(argv[2]);
    const fs::path destinationProfile = fs::absolute(argv[3]);
    const fs::path destination = fs::absolute(argv[4]);
    const auto start = std::chrono::steady_clock::now();
    VhApplication application;
    VhPixMapTiffRegister(VhModuleMgrRegisterCallback);
    VhPixMapJpegRegister(VhModuleMgrRegisterCallback);
    VhPixMapPSDRegister(VhModuleMgrRegisterCallback);
    VhRefArray<VhFileSpec> folders;
    folders.Append(VhFileSpec(VhString(sourceProfile.parent_path().c_str())));
    if (destinationProfile.parent_path() != sourceProfile.parent_path())
        folders.Append(VhFileSpec(VhString(destinationProfile.parent_path().c_str())));
    VhProfileListMgr::Instance()->SetSystemFolders(folders);
    VhProfileListMgr::Instance()->SetFolders(VhRefArray<VhFileSpec>());
    VhProfileListMgr::Instance()->SetDirty(true);
    VhDataBase* prefs = application.GetPreferences();
    prefs->SetString("AppColorMatch/SrcFile", VhString(source.c_str()));
    prefs->SetString("AppColorMatch/Profile1", VhString(sourceProfile.c_str()));
    prefs->SetString("AppColorMatch/Profile2", VhString(destinationProfile.c_str()));
    prefs->SetLong("AppColorMatch/Rendering", std::atoi(argv[5]));
    prefs->SetLong("AppColorMatch/Options", 1);

    auto* model = new VhAppColorMatch();
    model->Open();
    const double opened = SecondsSince(start);
    int code = 0;
    if (model->GetSourceIndex() <= 0 || model->GetDestinationIndex() <= 0)
    {
        std::fprintf(stderr, "the profiles are not listed for the source image\n");
        code = 1;
    }
    else
    {
        const auto convert = std::chrono::steady_clock::now();
        VhCommObject::Broadcast(VhCommMessage(VhColorMatchDstFile, model->GetHandle(), 0,
                                              VhString(destination.c_str()), 0));
        VhCommObject::Broadcast(
            VhCommMessage(VhColorMatchStart, model->GetHandle(), 0, VhString(""), 0));
        if (!fs::exists(destination))
        {
            std::fprintf(stderr, "no image was written\n");
            code = 1;
        }
        else
            std::printf("open %.4f s, convert %.4f s\n", opened, SecondsSince(convert));
    }
    model->Release();
    VhProfileListMgr::DestroyInstance();
    return code;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 6)
    {
        std::fprintf(stderr,
                     "usage: %s source.tif source.icc destination.icc destination.tif intent\n",
                     argv[0]);
        return 2;
    }
    // The model saves its choices into the preferences: never the user's.
    const VhBenchPrivateHome home("VhColorMatchDriver");
    // As the engine's AppInit sets it for the program.
    VhKeepFreedBlocksInHeap();
    try
    {
        return Convert(argv);
    }
    catch (const VhError& error)
    {
        std::fprintf(stderr, "error %d: %s\n", error.GetCode(), error.GetText());
        return 1;
    }
}
