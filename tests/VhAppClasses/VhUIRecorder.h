#pragma once

#include "VhCommBoundary.h"
#include "VhCommMessage.h"
#include "VhCommObject.h"

#include <functional>
#include <string>
#include <vector>

// Stands in for the user-interface program: records every message the engine sends with CallUI
// and can answer inside the call, as the real program does.
class VhUIRecorder
{
public:
    struct Message
    {
        int32_t command;
        int32_t target;
        int32_t value1;
        int32_t value2;
        std::string text;
    };

    VhUIRecorder()
    {
        s_Current = this;
        m_Previous = VhSetUICommFunc(&Receive);
    }
    ~VhUIRecorder()
    {
        VhSetUICommFunc(m_Previous);
        s_Current = nullptr;
    }
    VhUIRecorder(const VhUIRecorder&) = delete;
    VhUIRecorder& operator=(const VhUIRecorder&) = delete;

    std::vector<Message> messages;
    // Called for every message inside the CallUI; may call back into the engine.
    std::function<int32_t(const Message&)> answer;

    std::vector<Message> WithCommand(int32_t command) const
    {
        std::vector<Message> out;
        for (const Message& message : messages)
            if (message.command == command) out.push_back(message);
        return out;
    }

private:
    static int32_t Receive(int32_t command, int32_t value2, const char* text, int32_t value1,
                           int32_t target)
    {
        VhUIRecorder* self = s_Current;
        if (!self) return 0;
        const Message message{command, target, value1, value2, text ? text : ""};
        self->messages.push_back(message);
        return self->answer ? self->answer(message) : 0;
    }

    static inline VhUIRecorder* s_Current = nullptr;
    VhMessageFunc m_Previous = nullptr;
};
