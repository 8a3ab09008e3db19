#pragma once

#include "VhAppColorFrame.h"
#include "VhCommObject.h"
#include "VhDataBase.h"
#include "VhFileSpec.h"
#include "VhMatrix.h"
#include "VhRefArray.h"
#include "VhString.h"
#include "VhVector.h"

#include <cstdint>

class VhAppColorCalcWindow;
class VhAppColorDeltaWindow;
class VhAppSpectrumWindow;
class VhColorChart;
class VhICCProfile;
class VhPixMap;

// The model of a colour window: one colour set with the keywords of its chart, shown as a patch
// grid, edited with undo, converted through profiles, opened from and saved to charts, profiles
// and images. Its handle addresses the window. The device-link creator builds on it.
class VhAppColorWindow : public VhCommObject
{
public:
    VhAppColorWindow();
    ~VhAppColorWindow() override;

    VH_CAST_CLASS(VhAppColorWindow, VhCommObject)
    int32_t HandleMessage(const VhCommMessage& message) override;

    // openCommand 0 opens a plain colour window; target is 0 or the parent window's handle.
    virtual void OpenWindow(int32_t openCommand, int32_t target, bool clear, bool readOnly);

    virtual VhMatrix GetColors() const;
    // Null keywords keep the window's own.
    virtual void SetColors(const VhMatrix& colors, const VhDataBase* keywords);
    virtual int32_t GetRowLength() const;
    virtual int32_t GetColumns() const;
    virtual VhDataBase& GetKeywords();
    virtual void SetFileSpec(const VhFileSpec& spec);
    virtual void OpenFile(const VhFileSpec& spec);
    // width or height -1: the whole image.
    virtual void SetFromImage(VhPixMap& pixmap, int32_t x, int32_t y, int32_t width,
                              int32_t height);
    virtual void TitleChanged(const VhString& name);
    virtual void ReadTextFile(const VhFileSpec& spec);
    virtual void OpenImage(const VhFileSpec& spec);
    virtual void OpenProfile(const VhFileSpec& spec);
    virtual void SetFromText(const VhString& text);
    virtual void SetFromChart(const VhColorChart& chart);
    virtual void AddRecentFile(const VhFileSpec& spec);
    virtual void ConvertWithProfile(VhICCProfile& profile);
    virtual void SaveFile(const VhFileSpec& spec);
    virtual void Close();
    virtual void UpdateUndoState();
    virtual void SendInfo();
    virtual void UpdateCommandStates();
    virtual VhString GetInfoText();
    virtual void SetSelection(int32_t index);
    virtual void SelectPatch(int32_t index);
    virtual void SendPatchColor(int32_t index);
    virtual void SetPatchColor(int32_t index, const VhString& text);
    virtual void DeletePatch(int32_t index);
    virtual void InsertPatch(int32_t index);
    virtual void CopyPatch(int32_t index);
    virtual void PastePatch(int32_t index);
    virtual void SetRowLength(int32_t value);
    virtual void CopyColors();
    virtual void PasteColors();
    virtual void ClearColors();
    virtual void AppendColors(const VhMatrix& colors);
    virtual void Undo();
    virtual void Redo();
    virtual void PushUndo();
    virtual void PopUndo();
    virtual void SendText();

    const VhFileSpec& GetFileSpec() const { return m_File; }
    int32_t GetSelection() const { return m_Selection; }
    int32_t GetUndoIndex() const { return m_UndoIndex; }
    int32_t GetUndoCount() const { return m_UndoColors.GetCount(); }
    bool IsReadOnly() const { return m_ReadOnly; }
    VhAppColorFrame& GetPane() { return m_Pane; }
    VhAppSpectrumWindow* GetSpectrumWindow();
    VhAppColorCalcWindow* GetCalculatorWindow();

    // The colour every colour window compares with: the reference of the difference window.
    static const VhVector& GetPickedColor();
    static void SetPickedColor(const VhVector& color);
    // The one difference window of the process while it is registered, else null.
    static VhAppColorDeltaWindow* GetDeltaWindow();

protected:
    // The file of the set, without the object manager's naming.
    void SetFilePath(const VhFileSpec& spec) { m_File = spec; }

private:
    void UpdatePane();
    void HandleSelection(int32_t patch, int32_t subCommand, const VhString& text);
    void Attach(int32_t kind);
    void ShowInSpectrumWindow(int32_t patch);
    void Duplicate();
    // The set as IT8/CGATS text; empty for an empty set.
    VhString ColorsAsText() const;
    // The set with a patch's colour replaced, SetColors and PushUndo.
    void CommitEdit(const VhMatrix& colors);

    VhAppColorFrame m_Pane;
    VhMatrix m_Colors;
    // The device block of the chart the set was opened from, saved beside it while the patches
    // still pair up.
    VhMatrix m_ChartDevice;
    VhDataBase m_Keywords;
    int32_t m_Selection = -1;
    uint32_t m_InfoColorType;
    VhFileSpec m_File;
    VhAppSpectrumWindow* m_SpectrumWindow = nullptr;
    VhRefArray<VhMatrix> m_UndoColors;
    VhRefArray<VhDataBase> m_UndoKeywords;
    int32_t m_UndoIndex = -1;
    VhAppColorCalcWindow* m_CalculatorWindow = nullptr;
    bool m_ReadOnly = false;
};

// The channel descriptions of an n-colour image with Photoshop channel records and alpha names
// (the listed channels are the image's last ones).
void VhWriteImageChannelInfo(VhDataBase* keywords, VhPixMap& pixmap);
