#pragma once

#include "VhAppViewICCPanels.h"
#include "VhCommObject.h"
#include "VhFileSpec.h"
#include "VhString.h"

#include <cstdint>
#include <map>
#include <vector>

class VhICCProfile;
class VhICCTag;

// The model of the profile inspector: it owns one profile read from a file, keeps its open panels
// and the view mode last chosen per tag type, performs every edit and talks to its window only by
// messages. Its handle addresses the window.
class VhAppViewICCWindow : public VhCommObject
{
public:
    explicit VhAppViewICCWindow(const VhString& windowName);
    ~VhAppViewICCWindow() override;

    // Edits and saves only when addressed to this model; a close also from a broadcast.
    bool Accepts(const VhCommMessage& message) override;
    int32_t HandleMessage(const VhCommMessage& message) override;

    // The window's open command and its menu entries.
    virtual void OpenWindow();
    // VhUndefProc when a file is open already; a read error leaves the model without profile.
    virtual void OpenProfile(const VhString& path);
    // An empty path writes the opened file; another writes a copy and keeps the opened file.
    virtual void SaveProfile(const VhString& path);
    virtual void SendTagList();
    virtual void SendModes(uint32_t typeSignature);
    virtual void OpenTag(int32_t index);
    virtual void SetMode(int32_t chooserIndex);
    virtual void OpenPanel(uint32_t tagSignature, int32_t mode);
    virtual void Commit();
    // VhArgErr for a signature another tag has.
    virtual void EditSignature(int32_t index, const VhString& text);
    virtual void CopyTags();
    // VhArgErr, nothing pasted, when a copy finds no free signature.
    virtual void PasteTags();
    virtual void DeleteTags();
    // Copy, then delete.
    virtual void CutTags();
    // Releases the panels whose tag is gone; the header panel stays.
    virtual void PrunePanels();

    VhICCProfile* GetProfile() const { return m_Profile; }
    const VhFileSpec& GetFileSpec() const { return m_FileSpec; }
    int32_t GetPanelCount() const { return static_cast<int32_t>(m_Panels.size()); }
    VhAppViewICCPanel* GetPanel(int32_t index) const { return m_Panels.at(index); }
    VhAppViewICCPanel* GetActivePanel() const { return m_ActivePanel; }

    // The tags copied last, shared by every inspector; it lives until the library goes.
    static int32_t GetClipboardCount();

private:
    void SendToWindow(int32_t command, int32_t value1, const VhString& text);
    // The tag indices the window reports selected, in its order.
    std::vector<int32_t> QuerySelection();
    // The first tag after an edit, or the header when no tag is left.
    void ShowFirstTag();
    void AnnounceFile(const VhFileSpec& spec);

    VhString m_WindowName;
    VhFileSpec m_FileSpec;
    VhICCProfile* m_Profile = nullptr;
    std::vector<VhAppViewICCPanel*> m_Panels;
    std::vector<int32_t> m_Modes;
    std::vector<VhString> m_ModeNames;
    std::map<uint32_t, int32_t> m_ModeMemory;
    uint32_t m_CurrentTag = 0;
    VhAppViewICCPanel* m_ActivePanel = nullptr;
};
