#include "VhOpenHelpTopic.h"

#include "VhDebug.h"
#include "VhError.h"
#include "VhFileSpec.h"
#include "VhLanguage.h"
#include "VhSystem.h"

#include <cctype>
#include <string>
#include <strings.h>

namespace
{
// A path in a URL: every byte but the unreserved ones and the separators as %XX.
std::string EncodedPath(const std::string& path)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    for (const unsigned char c : path)
    {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~')
        {
            encoded += char(c);
            continue;
        }
        encoded += '%';
        encoded += kHex[c >> 4];
        encoded += kHex[c & 15];
    }
    return encoded;
}

// The help pages ship beside the program, which cannot name its own folder in a language text.
VhString BesideTheProgram(const VhString& address)
{
    const std::string text = address.CStr();
    if (text.size() <= 5 || strncasecmp(text.c_str(), "file:", 5) != 0 || text[5] == '/')
        return address;
    VhFileSpec page;
    page.SetFolder(VhFolderKindProgram);
    page.SetFileName(VhString(text.substr(5).c_str()));
    return VhString(("file://" + EncodedPath(page.GetPath().CStr())).c_str());
}
} // namespace

VhString VhHelpTopicAddress(const VhString& topic)
{
    if (topic.IsEmpty()) return VhString();
    const VhString page = VhTranslateText(topic, VhString(), false);
    if (page.IsEmpty()) return VhString();
    return BesideTheProgram(VhTranslateText("HelpPrefix", VhString()) + page +
                            VhTranslateText("HelpPostfix", VhString()));
}

void VhOpenHelpTopic(const VhString& topic)
{
    try
    {
        VhSystem::OpenDocument(VhHelpTopicAddress(topic));
    }
    catch (const VhError& error)
    {
        VhDebugPrintf(0, "Help of \"%s\" not opened: %s", topic.CStr(), error.GetMessage());
    }
}
