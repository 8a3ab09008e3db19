#pragma once

#include "VhFileSpec.h"
#include "VhObject.h"
#include "VhObjectPtr.h"
#include "VhPixMap.h"
#include "VhVector.h"

#include <cstdint>
#include <functional>

// The display profile of a monitor by its index; VhNoSystemProfile when it has none.
using VhMonitorProfileLookup = std::function<VhFileSpec(int32_t monitor)>;
// Replaces the lookup for the whole process; an empty one brings back the default, the monitor
// manager's display profile.
void VhSetMonitorProfileLookup(VhMonitorProfileLookup lookup);
VhFileSpec VhLookUpMonitorProfile(int32_t monitor);

// What an image view needs to show an image: its copy in the monitor's RGB, a zoom (screen
// pixels per image pixel), a rotation in quarter turns counter-clockwise and a channel view.
// One object serves one thread.
class DisplayData : public VhObject
{
public:
    VH_CAST_CLASS(DisplayData, VhObject)

    // No new reference.
    virtual VhPixMap* GetSource() = 0;
    // Of the turned image, in screen pixels.
    virtual int32_t GetWidth() = 0;
    virtual int32_t GetHeight() = 0;
    // width x height pixels of 8-bit RGB for the screen rectangle (x, y, width, height).
    virtual void GetImageData(uint8_t* buffer, int32_t x, int32_t y, int32_t width,
                              int32_t height) = 0;
    // A zoom below 0, infinite or not a number is VhArgErr.
    virtual void SetZoom(double zoom);
    virtual double GetZoom() const { return m_Zoom; }
    // The source colour under the turned image's pixel (x, y), in the source's colour type;
    // out stays empty outside the image.
    virtual VhVector GetPixelColor(VhVector& out, int32_t x, int32_t y);
    virtual bool IsValid() const { return true; }
    virtual int32_t GetTarget() const { return m_Target; }
    virtual void SetTarget(int32_t target) { m_Target = target; }
    virtual int32_t ToScreen(int32_t value) const;
    // The value itself at zoom 0.
    virtual int32_t FromScreen(int32_t value) const;
    // Degrees, taken into 0 .. 359; anything but a multiple of 90 is VhArgErr, since no pixel
    // mapping exists for it.
    virtual void SetRotation(int32_t degrees);
    virtual int32_t GetRotation() const { return m_Rotation; }
    virtual void SetViewMode(int32_t mode) { m_ViewMode = mode; }
    virtual int32_t GetViewMode() const { return m_ViewMode; }
    virtual int32_t GetResolution() const { return 72; }

protected:
    explicit DisplayData(int32_t monitor) : m_Monitor(monitor) {}
    // The rotation taken into 0 .. 359, after the check of SetRotation.
    static int32_t NormalRotation(int32_t degrees);

    double m_Zoom = 1.0;
    int32_t m_Target = 0;
    int32_t m_Monitor = 0;
    int32_t m_Rotation = 0;
    int32_t m_ViewMode = 0;
};

// Display data of a pixmap. Every image that is not RGB goes to RGB through a chain sampled
// into a link (applied directly above 16 input channels); only Lab passes through the monitor's
// profile on the way, device colours go straight to RGB.
class DisplayDataPixmap : public DisplayData
{
public:
    // With adopt set the object takes over the caller's reference; a source may be null. A
    // monitor without a readable profile shows the image without the monitor step.
    DisplayDataPixmap(VhPixMap* source, bool adopt, int32_t monitor);

    VH_CAST_CLASS(DisplayDataPixmap, DisplayData)

    VhPixMap* GetSource() override { return m_Source.Get(); }
    int32_t GetWidth() override;
    int32_t GetHeight() override;
    // The rectangle is cut out of the display image in image pixels (clipped to it) and scaled
    // to the screen size, point sampled above zoom 2 and averaged below; without a display image
    // or outside it the buffer is filled with black. A null buffer is VhArgErr.
    void GetImageData(uint8_t* buffer, int32_t x, int32_t y, int32_t width,
                      int32_t height) override;
    VhVector GetPixelColor(VhVector& out, int32_t x, int32_t y) override;
    // Turns the display image by the difference.
    void SetRotation(int32_t degrees) override;
    // A new mode builds the display image again; the same one does nothing.
    void SetViewMode(int32_t mode) override;

    // The turned RGB image; null without a source. No new reference.
    VhPixMap* GetDisplayImage() const { return m_Display.Get(); }

private:
    // Sets the display image of the view mode, turned to the current rotation; on an error the
    // display data stays as it was.
    void Build(int32_t viewMode);

    VhObjectPtr<VhPixMap> m_Source;
    VhObjectPtr<VhPixMap> m_Display;
};
