#pragma once

#include "VhCommObject.h"
#include "VhString.h"

#include <cstdint>

// A key/value store that the engine keeps: each access is one synchronous message exchange, the
// engine's answer arriving before the send returns. Keys are data-base paths such as "GUI/Main".
class VhwxData : public VhCommObject
{
public:
    // Stores the value part of an answer to this object's message.
    int32_t HandleMessage(const VhCommMessage& message) override;

    void SetValue(const VhString& key, const VhString& value);
    // The default when the engine has no value, an empty one, or no engine answers.
    VhString GetValue(const VhString& key, const VhString& defaultValue);
    // A stored text that holds no number reads as 0, not as the default.
    int32_t GetInt(const VhString& key, int32_t defaultValue);
    bool GetBool(const VhString& key, bool defaultValue);
    void SetInt(const VhString& key, int32_t value);
    void SetBool(const VhString& key, bool value);

protected:
    // The endpoint answers the engine's broadcasts for -1 as well as 0.
    explicit VhwxData(uint32_t messageId);

    uint32_t GetMessageId() const { return m_MessageId; }

private:
    VhString m_Reply;
    uint32_t m_MessageId;
};

// The user interface's preferences in the engine's preferences data base.
class VhwxPrefs : public VhwxData
{
public:
    VhwxPrefs();

    // Asks the engine to write its preferences file.
    void Save();
};
