#pragma once

#include "VhCommObject.h"
#include "VhString.h"

#include <cstdint>

class VhAppViewICCWindow;
class VhICCLutTag;
class VhICCProfile;
class VhICCTag;
class VhVector;

// The view modes of the profile inspector and the panel kind each opens.
constexpr int32_t VhViewICCModeText = 0;
constexpr int32_t VhViewICCModeHexEdit = 1;
constexpr int32_t VhViewICCModeHexView = 2;
constexpr int32_t VhViewICCModeCurve = 3;
constexpr int32_t VhViewICCModeInputCurves = 4;
constexpr int32_t VhViewICCModeOutputCurves = 5;
constexpr int32_t VhViewICCModeHeader = 9;
// The mode of a tag type nobody chose a mode for: a text dump that no chooser entry names.
constexpr int32_t VhViewICCModeUnchosen = 4983;

// One page of the profile inspector: it renders its tag (or the header) for the user interface,
// keeps the text the page sends back and applies it on commit. Its handle is the page's address.
class VhAppViewICCPanel : public VhCommObject
{
public:
    // Sends the open command to the owner's window; the caller then calls Refresh.
    VhAppViewICCPanel(VhAppViewICCWindow* owner, VhICCProfile* profile, VhICCTag* tag,
                      int32_t openCommand, int32_t mode);
    ~VhAppViewICCPanel() override;

    // Keeps the text of the panel's content command.
    int32_t HandleMessage(const VhCommMessage& message) override;
    // Rebuilds the page contents and sends them.
    virtual void Refresh();
    // Fetches the page text and applies it; VhUndefProc for a view without commit.
    virtual void Commit();
    virtual void Reset();

    VhICCTag* GetTag() const { return m_Tag; }
    // The tag's signature, 0 for the header panel.
    uint32_t GetTagSignature() const;
    int32_t GetMode() const { return m_Mode; }
    const VhString& GetText() const { return m_Text; }

protected:
    // Asks the page for its text, which comes back through the content command before the send
    // returns.
    void FetchPageText();
    // Sends a content message addressed to this panel's page.
    void SendPage(int32_t command, const VhString& text);

    VhAppViewICCWindow* m_Owner;
    VhICCProfile* m_Profile;
    VhICCTag* m_Tag;
    int32_t m_OpenCommand;
    int32_t m_Mode;
    VhString m_Text;
    // The command whose text the message handler keeps; 0 for none.
    int32_t m_KeptCommand = 0;
};

// The tag's text form; commit parses the page text into the tag.
class VhAppViewICCTextDumpPanel : public VhAppViewICCPanel
{
public:
    VhAppViewICCTextDumpPanel(VhAppViewICCWindow* owner, VhICCProfile* profile, VhICCTag* tag,
                              int32_t mode);
    void Refresh() override;
    void Commit() override;
};

// The type signature, four zero bytes and the data as lower-case digits, 40 bytes a line; commit
// takes the digits back as the tag's type and data.
class VhAppViewICCHexEditPanel : public VhAppViewICCPanel
{
public:
    VhAppViewICCHexEditPanel(VhAppViewICCWindow* owner, VhICCProfile* profile, VhICCTag* tag,
                             int32_t mode);
    void Refresh() override;
    void Commit() override;
};

// The data as offsets, bytes and characters; read only.
class VhAppViewICCHexViewPanel : public VhAppViewICCPanel
{
public:
    VhAppViewICCHexViewPanel(VhAppViewICCWindow* owner, VhICCProfile* profile, VhICCTag* tag,
                             int32_t mode);
    void Refresh() override;
};

// The graph of a 'curv' tag; any other tag sends nothing after the open command.
class VhAppViewICCCurvePanel : public VhAppViewICCPanel
{
public:
    VhAppViewICCCurvePanel(VhAppViewICCWindow* owner, VhICCProfile* profile, VhICCTag* tag,
                           int32_t mode);
    void Refresh() override;
};

// The input (mode 4) or output (mode 5) curves of an 'mft1' or 'mft2' tag, or the three ramps of a
// 'vcgt' tag.
class VhAppViewICCMFTCurvesPanel : public VhAppViewICCPanel
{
public:
    VhAppViewICCMFTCurvesPanel(VhAppViewICCWindow* owner, VhICCProfile* profile, VhICCTag* tag,
                               int32_t mode);
    void Refresh() override;

    // Values 0..1, one per table entry; VhInvalidICCTag without a LUT tag.
    virtual void GetLutCurve(VhVector& out, int32_t channel, VhICCLutTag* lut);
    // One value per ramp entry; VhInvalidICCTag without a tag.
    virtual void GetGammaCurve(VhVector& out, int32_t channel, VhICCTag* gamma);
    virtual void GetCurve(VhVector& out, int32_t channel);
    virtual int32_t GetChannelCount();
};

// The header as labelled lines; commit reads it back and shows it as it now prints.
class VhAppViewICCHeaderPanel : public VhAppViewICCPanel
{
public:
    VhAppViewICCHeaderPanel(VhAppViewICCWindow* owner, VhICCProfile* profile);
    void Refresh() override;
    void Commit() override;
};

// The curve text of the graph page: the count, a blank, the values with "%f " and single blanks.
VhString VhViewICCCurveText(const VhVector& values);
// The RGB colour (0 to 255) that stands for a channel of a colour type, as the curve text prints.
VhString VhChannelColorText(int32_t channel, uint32_t colorType);
// The 16-bit ramps of a 'vcgt' tag's data (after the type header, file byte order): three
// channels of entries, a one-channel table serving all three, a formula sampled at 256 points.
// VhInvalidICCTag for data that do not hold them.
void VhReadVideoCardGammaRamps(const uint8_t* data, int32_t size, VhVector ramps[3]);
