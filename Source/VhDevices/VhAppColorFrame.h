#pragma once

#include "VhMatrix.h"
#include "VhString.h"

#include <cstdint>

class VhColorChannelTrafo;
class VhICCProfile;
class VhTrafo;

// The model of a colour-patch pane: turns a matrix of colours (one patch per column) into the
// pane's binary data, 24 bytes per patch: the display colour as red, green and blue (0..255),
// then three position values, six 32-bit floats in little-endian order. The layout is the
// patches per row when positive, the number of rows when negative.
class VhAppColorFrame
{
public:
    VhAppColorFrame(int32_t window, int32_t messageId, int32_t flags);
    virtual ~VhAppColorFrame();
    VhAppColorFrame(const VhAppColorFrame&) = delete;
    VhAppColorFrame& operator=(const VhAppColorFrame&) = delete;

    virtual void Bind(int32_t window, int32_t messageId, int32_t flags);
    // Encodes, chooses the layout (0 asks the usual layout of the patch count) and sends.
    virtual void SetData(const VhMatrix& matrix, int32_t layoutRequest);
    // A channel from 0 on cycles its view (only it, all but it, all); negative ends the view.
    virtual void SetChannel(int32_t channel);
    // Negative toggles between 0 and 1.
    virtual void SetChannelMode(int32_t mode);
    virtual void SetProfile(VhICCProfile* profile, bool adopt);
    // Shows colours of the transform's source type through it (n-colour sets with their channel
    // colours); the pane takes the reference over, null removes it.
    virtual void SetColorTrafo(VhTrafo* trafo);
    virtual VhICCProfile* GetProfile() const;
    // False when the monitor is already the current one.
    virtual bool SetMonitor(int32_t index);
    virtual int32_t ComputeLayout(int32_t request, int32_t patchCount);
    virtual int32_t SetLayout(int32_t request);
    virtual int32_t GetLayout() const;
    virtual int32_t GetLayoutSize() const;
    virtual int32_t GetColumns() const;
    virtual int32_t GetRows() const;
    virtual void Send();
    // Empty for a matrix of an unknown colour type.
    virtual VhString& EncodePatches(VhString& out, const VhMatrix& matrix);

    int32_t GetPatchCount() const { return m_PatchCount; }
    // The binary patch data of the last matrix.
    const VhString& GetData() const { return m_Data; }
    int32_t GetWindow() const { return m_Window; }
    int32_t GetMessageId() const { return m_MessageId; }

private:
    VhVector DisplayColor(const VhVector& color);

    int32_t m_Layout = 1;
    int32_t m_Window;
    int32_t m_MessageId;
    int32_t m_Flags;
    int32_t m_PatchCount = 0;
    VhString m_Data;
    int32_t m_Monitor = -1;
    VhTrafo* m_DisplayTrafo = nullptr;
    VhICCProfile* m_Profile = nullptr;
    VhTrafo* m_ProfileTrafo = nullptr;
    VhColorChannelTrafo* m_ChannelTrafo = nullptr;
    VhTrafo* m_ColorTrafo = nullptr;
    bool m_ChannelView = false;
};

// The pane's data as it travels in a message: the message boundary passes texts as C strings,
// which would end at the first zero byte of the floats, so the bytes go as hexadecimal text.
VhString VhColorFrameMessageText(const VhString& data);
