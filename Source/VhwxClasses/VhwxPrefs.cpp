/*
 * Reads and writes values by sending text messages to the engine. A read sends the key,
 * HandleMessage stores the answer in m_Reply while the send is still running, and GetValue picks
 * it up. The typed accessors convert to and from text on top of this.
 */
#include "VhwxPrefs.h"

#include "VhCommandNames.h"

namespace
{
const char kSeparator[] = " = ";
const int32_t kEveryData = -1;
} // namespace

VhwxData::VhwxData(uint32_t messageId) : VhCommObject(kEveryData), m_MessageId(messageId) {}

int32_t VhwxData::HandleMessage(const VhCommMessage& message)
{
    if (static_cast<uint32_t>(message.GetCommand()) != m_MessageId) return 0;
    const VhString text = message.GetText();
    const int32_t position = text.Find(kSeparator);
    // "GUI/Main = 5" has its separator at 8, so the value starts at 11. An answer without
    // separator or key clears the reply.
    m_Reply = position > 0 ? text.Mid(position + 3, -1) : VhString();
    return 0;
}

void VhwxData::SetValue(const VhString& key, const VhString& value)
{
    VhString text = key;
    text += kSeparator;
    text += value;
    // The third argument tells a write (1) from a read (0).
    SendToApp(VhCommMessage(static_cast<int32_t>(m_MessageId), GetPartner(), 1, text, 0));
}

VhString VhwxData::GetValue(const VhString& key, const VhString& defaultValue)
{
    // Every live store hears every answer, so the reply is only read right after its own request.
    m_Reply = VhString();
    SendToApp(VhCommMessage(static_cast<int32_t>(m_MessageId), GetPartner(), 0, key, 0));
    return m_Reply.IsEmpty() ? defaultValue : m_Reply;
}

int32_t VhwxData::GetInt(const VhString& key, int32_t defaultValue)
{
    // The empty default marks a missing value, so the caller's default needs no trip through text.
    const VhString value = GetValue(key, VhString());
    return value.IsEmpty() ? defaultValue : value.ToLong();
}

bool VhwxData::GetBool(const VhString& key, bool defaultValue)
{
    const VhString value = GetValue(key, VhString());
    return value.IsEmpty() ? defaultValue : value.ToBool();
}

void VhwxData::SetInt(const VhString& key, int32_t value)
{
    VhString text;
    text.SetLong(value);
    SetValue(key, text);
}

void VhwxData::SetBool(const VhString& key, bool value)
{
    SetValue(key, value ? "true" : "false");
}

VhwxPrefs::VhwxPrefs() : VhwxData(VhPrefsValue) {}

void VhwxPrefs::Save()
{
    SendToApp(VhCommMessage(VhSavePreferences, GetPartner(), 0, VhString(), 0));
}
