#include "VhImageCodecFilter.h"

#include "VhError.h"

VhImageDecodeFilter::VhImageDecodeFilter()
{
    m_Output.SetMode(3);
}

void VhImageDecodeFilter::Read(void* buffer, uint32_t count, uint32_t* countRead)
{
    if (countRead) *countRead = 0;
    if (count > 0 && !buffer) VH_THROW(VhArgErr);
    if (!IsStarted()) Start();
    ReadDecoded(m_Output, buffer, count, countRead);
}

void VhImageEncodeFilter::SetParameters(int32_t width, int32_t height, int32_t components,
                                        uint32_t colorType, int32_t quality)
{
    m_Width = width;
    m_Height = height;
    m_Components = components;
    m_ColorType = colorType;
    m_Quality = quality;
}
