#include "VhAppCopyrightText.h"

#include "VhLanguage.h"

namespace
{
const char kCopyright[] = "Copyright (c) Kelvanor. All rights reserved.";

// A missing key is not recorded: the about text asks for it at every paint of the banner.
VhString Text(const char* key, const char* defaultText)
{
    return VhLanguage::GetInstance()->Translate(key, defaultText, false);
}
} // namespace

VhString VhAppCopyrightText()
{
    return VhLanguage::GetInstance()->Translate("AppCopyright", kCopyright, true);
}

VhString VhProgramVersion()
{
    return Text("AppVersion", VH_PROGRAM_VERSION);
}

VhString VhProgramBuild()
{
    return Text("AppVersionRelease", VH_PROGRAM_BUILD);
}

VhString VhAboutText(bool withBuild)
{
    VhString text = Text("AppName", "Pelto 3") + " v" + VhProgramVersion();
    if (withBuild) text += VhString(" build ") + VhProgramBuild();
    return text + ", " + Text("AppCopyright", kCopyright);
}
