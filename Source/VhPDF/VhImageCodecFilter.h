#pragma once

#include "VhBuffer.h"
#include "VhFilter.h"

#include <cstdint>

// A decoder of a whole compressed image that starts decoding at the first read and hands out
// what each Fill puts into the output buffer.
class VhImageDecodeFilter : public VhFilter
{
public:
    VhImageDecodeFilter();

    void Read(void* buffer, uint32_t count, uint32_t* countRead) override;

protected:
    virtual bool IsStarted() const = 0;
    virtual void Start() = 0;

    VhBuffer m_Output;
};

// An encoder of interleaved 8-bit samples whose image is described before the first write.
class VhImageEncodeFilter : public VhFilter
{
public:
    virtual void SetParameters(int32_t width, int32_t height, int32_t components,
                               uint32_t colorType, int32_t quality);

protected:
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_Components = 0;
    uint32_t m_ColorType = 0;
    int32_t m_Quality = 90;
};
