#pragma once

#include "VhCommMessage.h"
#include "VhCommObject.h"
#include "VhRefArray.h"

#include <cstdint>

// Collects the answers addressed to its own handle. A request carries the collector's handle in
// value1; the other side answers within the sending call, so the answers are here when the send
// returns.
class VhMessageCollector : public VhCommObject
{
public:
    VhMessageCollector();
    ~VhMessageCollector() override;

    // Keeps a copy of a message whose target is this collector's handle; ignores every other.
    int32_t HandleMessage(const VhCommMessage& message) override;
    virtual int32_t GetCount() const;
    // VhIndexError outside the collected messages.
    virtual VhCommMessage GetMessage(int32_t index) const;
    virtual void Clear();

private:
    VhRefArray<VhCommMessage> m_Messages;
};
