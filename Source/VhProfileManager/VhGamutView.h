#pragma once

#include "VhCommObject.h"
#include "VhFileSpec.h"
#include "VhGamut.h"
#include "VhICCProfile.h"
#include "VhMatrix.h"
#include "VhObjectPtr.h"
#include "VhRefArray.h"
#include "VhString.h"
#include "VhTrafoList.h"
#include "VhVector.h"

#include <cstdint>
#include <memory>

class VhAppColorFrame;

// Bits of the flags of VhGamutView::MakeGamutScript.
constexpr int32_t VhGamutScriptSurface = 1;
constexpr int32_t VhGamutScriptMesh = 2;
constexpr int32_t VhGamutScriptTranslucent = 4;
constexpr int32_t VhGamutScriptFaint = 8;
constexpr int32_t VhGamutScriptWhite = 16;
constexpr int32_t VhGamutScriptInward = 32;

// The name under which a colour transform is shared with the gamut view instead of a profile.
constexpr const char* VhGamutViewLastFilter = "Last Filter";

// One slot of the gamut view: a profile (or the shared transform) with its hull and transforms.
// Copies share the hull and the transforms.
struct VhGamutInfo
{
    virtual ~VhGamutInfo() = default;

    VhObjectPtr<VhGamut> gamut;
    // The file-name part of the file (the whole text for the shared transform).
    VhString fileName;
    // 'RGB ' 0..255, the colour of the slot's slice outline.
    VhVector lineColor;
    // Device values to PCS at the slot's intent.
    VhObjectPtr<VhTrafo> deviceTrafo;
    // From the 3-D sampling cube to PCS.
    VhObjectPtr<VhTrafoList> samplingTrafo;
    VhFileSpec fileSpec;
    int32_t renderingIntent = 1;
    bool shown = true;
};

// The gamut view: gamuts of profiles as 3-D surfaces and lightness slices, data colours in both
// and in a colour pane, and the volumes of two gamuts compared. It talks to its window only by
// messages; the profile manager drives one directly with its own handle as partner.
class VhGamutView : public VhCommObject
{
public:
    VhGamutView();
    ~VhGamutView() override;

    int32_t HandleMessage(const VhCommMessage& message) override;

    // Sends the open command with the partner handle, then the state.
    void OpenGamutViewWindow();
    // Loads a profile file or the shared transform into the slot (< 0: the first empty slot or
    // the one holding that path). The last slot with a sampling transform, or the slot itself
    // when that file is there already.
    int32_t SetProfile(int32_t slot, const VhFileSpec& spec, bool force);
    void SetProfileShown(int32_t slot, bool shown, bool exclusive);
    // slot < 0: every slot.
    void SetRenderingIntent(int32_t slot, int32_t intent);
    // value1 = mode (0 off, 1 on or the colour "50 0 0 Lab", 2 ask for a file), text = file or
    // colour.
    void SetData(const VhCommMessage& message);
    // The data colours in Lab (no columns without data) and their display name.
    VhMatrix GetDataColors(int32_t slot, VhString& name);
    void SendDataColors(int32_t slot);
    void CompareProfiles(int32_t first, int32_t second);
    virtual void UpdateUI();
    // slot < 0: every slot.
    void UpdateSlices(int32_t slot);
    // slot >= 0 one slot, -1 the first shown slot, -2 slots 0 and 1 compared.
    void Update3DView(int32_t slot);

    int32_t GetSlotCount() const { return m_Profiles.GetCount(); }
    VhGamutInfo GetSlot(int32_t slot) const { return m_Profiles.GetAt(slot); }
    int32_t GetLightness() const { return m_Lightness; }
    bool HasData() const { return m_HasData != 0; }
    const VhFileSpec& GetDataSpec() const { return m_DataSpec; }

    // The scripts of the view; they keep no state.
    // The 3-D scene of the faces of the sampling cube, n points per face edge (at least 3).
    static VhString MakeGamutScript(VhTrafo* samplingTrafo, int32_t n, int32_t flags);
    // Column i n + j = origin + i / (n - 1) u + j / (n - 1) v, typed as the origin.
    static VhMatrix MakeFaceGrid(const VhVector& origin, const VhVector& u, const VhVector& v,
                                 int32_t n);
    static VhString MakeMeshScript(const VhMatrix& positions, int32_t n);
    // A fan of four triangles around each cell's centre when centres has (n - 1)^2 columns,
    // else one quad per cell.
    static VhString MakeSurfaceScript(const VhMatrix& colors, const VhMatrix& positions,
                                      const VhMatrix& centres, int32_t n);
    static VhString FormatGamutLine(const VhString& name, const VhVector& color,
                                    const VhMatrix& points);
    // lightness -1: the whole gamut's outline.
    static VhString MakeSliceLine(const VhGamut* gamut, const VhString& fileName,
                                  const VhVector& lineColor, int32_t lightness);
    // The colours within 2 of the lightness (all at -1) as graph points.
    static VhString MakeDataPointsScript(const VhMatrix& labColors, int32_t lightness);
    // The default outline colour of a slot: hue 200, 0, 160, 320 ... scaled to R + G + B = 255.
    static VhVector DefaultLineColor(int32_t slot);

protected:
    void SendToWindow(int32_t command, int32_t value1, const VhString& text, int32_t value2 = 0);
    // The chosen path; empty when cancelled.
    VhString AskForFile(const char* question);
    void SendProfileList(int32_t target);
    // The first shown slot; the slot count when none.
    int32_t FirstShownSlot(int32_t after) const;
    bool HasShownGamut(int32_t slot) const;
    void LoadDataColors();

private:
    VhRefArray<VhGamutInfo> m_Profiles;
    VhRefArray<VhVector> m_LineColors;
    VhRefArray<VhFileSpec> m_ProfileList;
    VhMatrix m_DataColors;
    int32_t m_HasData = 0;
    VhFileSpec m_DataSpec;
    VhObjectPtr<VhICCProfile> m_EmbeddedProfile;
    int32_t m_Lightness = 50;
    std::unique_ptr<VhAppColorFrame> m_ColorPane;
};

// The stand-alone gamut view window: closes on its window's request and logs picked points.
class VhGamutViewDlg : public VhGamutView
{
public:
    int32_t HandleMessage(const VhCommMessage& message) override;
};
