#pragma once

#include "VhAppViewICCWindow.h"
#include "VhCommandNames.h"
#include "VhCommMessage.h"
#include "VhCommObject.h"
#include "VhICCProfile.h"
#include "VhICCTag.h"
#include "VhUIRecorder.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

// The program's side of the inspector as the tests need it: records what the engine sends,
// answers the selection query with the rows chosen and a commit with the page's text (the text
// last shown on that page unless the test typed another).
class VhViewICCFakeWindow
{
public:
    VhViewICCFakeWindow()
    {
        ui.answer = [this](const VhUIRecorder::Message& message) { return Answer(message); };
    }

    VhUIRecorder ui;
    std::vector<int32_t> selection;
    // Replaces the page text in the next commit answers when set.
    bool typed = false;
    std::string typedText;

    // The text last sent to a page.
    std::string PageText(int32_t panel) const
    {
        const auto found = m_PageText.find(panel);
        return found == m_PageText.end() ? std::string() : found->second;
    }

private:
    int32_t Answer(const VhUIRecorder::Message& message)
    {
        switch (message.command)
        {
        case VhViewICCOpenTextDump:
            m_ContentCommand[message.value1] = VhViewICCTextDump;
            break;
        case VhViewICCOpenHexDump:
            m_ContentCommand[message.value1] = VhViewICCHexDump;
            break;
        case VhViewICCOpenHeader:
            m_ContentCommand[message.value1] = VhViewICCHeader;
            break;
        case VhViewICCTextDump:
        case VhViewICCHexDump:
        case VhViewICCHeader:
            m_PageText[message.target] = message.text;
            break;
        case VhViewICCQuerySelection:
            for (int32_t index : selection)
                VhCommObject::Broadcast(VhCommMessage(VhReply, message.value1, index));
            break;
        case VhViewICCCommit:
        {
            const auto kind = m_ContentCommand.find(message.target);
            if (kind == m_ContentCommand.end()) break;
            const std::string text = typed ? typedText : PageText(message.target);
            VhCommObject::Broadcast(
                VhCommMessage(kind->second, message.target, 0, VhString(text.c_str())));
            break;
        }
        default:
            break;
        }
        return 0;
    }

    std::map<int32_t, int32_t> m_ContentCommand;
    std::map<int32_t, std::string> m_PageText;
};

// Sends one message from the program to an inspector model.
inline void VhViewICCSend(int32_t command, int32_t target, int32_t value1 = 0,
                          const std::string& text = std::string())
{
    VhCommObject::Broadcast(VhCommMessage(command, target, value1, VhString(text.c_str())));
}

// Writes a profile made of the given tags (the profile adopts them) to a file.
inline void VhViewICCWriteProfile(const std::filesystem::path& path,
                                  const std::vector<VhICCTag*>& tags)
{
    VhICCProfile profile;
    profile.GetHeader().deviceClass = VhICCClassMonitor;
    profile.GetHeader().colorSpace = VhFourCC("RGB ");
    profile.GetHeader().pcs = VhFourCC("XYZ ");
    for (VhICCTag* tag : tags)
        profile.AddTag(tag, true);
    profile.WriteFile(VhFileSpec(VhString(path.string().c_str())), 0, false);
}

// A tag of a type the engine keeps as bytes, with data bytes 0, 1, 2, ... of the given count.
inline VhICCTag* VhViewICCRawTag(const char* signature, int32_t size)
{
    VhICCTag* tag = CreateICCTag(VhFourCC("zzzz"), VhString(signature).ToFourCC());
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    for (int32_t i = 0; i < size; ++i)
        bytes[size_t(i)] = uint8_t(i);
    tag->SetType(VhFourCC("zzzz"));
    tag->SetData(bytes.data(), size, 0);
    return tag;
}
