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

VhString VhAboutText(bool withBuild)
{
    VhString text = Text("AppName", "Pelto 3") + " v" + Text("AppVersion", "1.0");
    if (withBuild) text += VhString(" build ") + Text("AppVersionRelease", kPelto3Build);
    return text + ", " + Text("AppCopyright", kCopyright);
}
