/*
 * Slides out a panel of task buttons beside the main window and explains the button under the
 * mouse in a fading bubble. CreateContent builds headers, footer and buttons, and AfterContent
 * then sets fonts and label texts and routes the mouse events of the child windows to OnMouse.
 * OnMouse finds the button by its screen rectangle, has the bubble load that task's picture and
 * texts through SetInfo, and fades it with FadeInfoPanel. The task table ties together the window
 * ids, pictures and language keys these steps use. The slide state and sizes come from the base
 * class, and the bubble works only while that state is open.
 */
#include "VhwxPelto3SlidePanel.h"

#include "StartLayouts.h"
#include "VhLanguage.h"
#include "VhSystem.h"
#include "VhwxControlProxy.h"
#include "VhwxCustomButton.h"
#include "VhwxPictures.h"
#include "VhwxUtils.h"

#include <wx/dc.h>
#include <wx/hyperlink.h>
#include <wx/image.h>
#include <wx/generic/hyperlink.h>
#include <wx/sizer.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{
// One row per task button. A button id used in the hit order must have a row here, because OnMouse
// uses the result of FindTask without testing it for null.
struct Task
{
    int button;
    const char* picture;
    int label;
    const char* labelKey;
    // The stem of several names in SetInfo: "BatchBg" leads to "BatchBg.png", "BatchBgText1",
    // "BatchBgColor1", "BatchBgPos1" and their counterparts ending in 2.
    const char* infoKey;
};

// In the order their pictures are set.
const Task kTasks[] = {
    {10514, "Printer.png", 10515, "ICCSliderButtonLabel", "PrinterProfilingBg"},
    {10517, "DeviceLink.png", 10518, "DLSliderButtonLabel", "DLProfilingBg"},
    {10519, "EditLink.png", 10520, "ELSliderButtonLabel", "DLEditingBg"},
    {10521, "Parvane.png", 10522, "SISliderButtonLabel", "DLInkSaveBg"},
    {10524, "ColorMatch.png", 10525, "CMSliderButtonLabel", "ColorMatchBg"},
    {10526, "ProfileMgr.png", 10527, "PMSliderButtonLabel", "ProfileManagerBg"},
    {10528, "Batch.png", 10529, "BatchSliderButtonLabel", "BatchBg"},
};

// The order in which the mouse is tested against the buttons: the first that holds it wins.
const int kHitOrder[] = {10514, 10517, 10519, 10521, 10524, 10528, 10526};

// The label ids of the task table in another order. A label missing here would still get its
// colour and text in AfterContent, but not the font set there.
const int kLabelFontOrder[] = {10518, 10520, 10515, 10522, 10525, 10529, 10527};

struct Header
{
    int id;
    const char* key;
};

// The key also serves as the default text passed to the translation.
const Header kHeaders[] = {
    {10513, "Headline1Label"}, {10516, "Headline2Label"}, {10523, "Headline4Label"}};

const int kHomeLink = 25007;
const int kPreferencesLink = 25008;
// The alpha at which a fade-in ends, and also the largest step a single fade round can take.
const int kInfoShown = 254;

// Null for an id that belongs to no task.
const Task* FindTask(int button)
{
    for (const Task& task : kTasks)
        if (task.button == button) return &task;
    return nullptr;
}

// The numbers of "x y" that can be read replace those of the point.
void ReadPoint(const wxString& text, wxPoint& point)
{
    // Starting from the old coordinates keeps whatever sscanf cannot read: for the point (315,
    // 188) the text "300" gives (300, 188), and a text without numbers changes nothing.
    int x = point.x;
    int y = point.y;
    std::sscanf(text.utf8_str().data(), "%d %d", &x, &y);
    point = wxPoint(x, y);
}

wxGenericHyperlinkCtrl* FooterLink(wxWindow* footer, int id, const wxString& text,
                                   const wxColour& colour, const wxColour& background)
{
    auto* link =
        new wxGenericHyperlinkCtrl(footer, id, text, wxString(), wxDefaultPosition, wxDefaultSize,
                                   wxBORDER_NONE | wxHL_ALIGN_CENTRE, "hyperlink");
    // The toolkit takes the label as address when none is given.
    link->SetURL(wxString());
    // One colour for all three states, so the link looks the same before, under and after a click.
    link->SetNormalColour(colour);
    link->SetHoverColour(colour);
    link->SetVisitedColour(colour);
    link->SetBackgroundColour(background);
    return link;
}
} // namespace

// The colours match the defaults in SetInfo, and size and texts are provisional until the first
// key is set.
VhwxPelto3SliderInfoPanel::VhwxPelto3SliderInfoPanel(wxWindow* owner, wxWindowID id,
                                                     const wxSize& size, const wxPoint& position)
    : VhwxSliderInfoPanel(owner, id, position, size), m_Colour1(224, 224, 224), m_Colour2(0, 0, 0)
{
}

bool VhwxPelto3SliderInfoPanel::SetInfo(const wxString& key)
{
    // The picture is read before any member changes, so a failure leaves the previous picture,
    // texts and scale together.
    wxBitmap picture = VhReadPngBitmap(key + ".png");
    if (!picture.IsOk()) return false;
    // Beside the task panel the bubble stays inside the main window: where the room there is
    // narrower than the picture, picture and text places shrink to it.
    m_Scale = 1.0;
    const wxWindow* panel = GetParent();
    // Without a window above the panel there is nothing to fit into, and the scale stays 1.
    if (const wxWindow* frame = panel ? panel->GetParent() : nullptr)
    {
        // Both edges are compared in screen coordinates, with the panel's position taken as one.
        // The gap between panel and bubble is not part of the room.
        const int right = frame->ClientToScreen(wxPoint(frame->GetClientSize().x, 0)).x;
        const int room = right - (panel->GetPosition().x + panel->GetSize().x + kGap);
        if (room > 0 && room < picture.GetWidth())
        {
            // A picture of 400 by 200 with 300 pixels of room gets the scale 0.75 and becomes 300
            // by 150. The lower bound of 1 keeps a very flat picture from being scaled to no
            // height.
            m_Scale = double(room) / picture.GetWidth();
            const int height = std::max(1, int(std::lround(picture.GetHeight() * m_Scale)));
            picture = wxBitmap(picture.ConvertToImage().Scale(room, height, wxIMAGE_QUALITY_HIGH));
        }
    }
    m_Text1 = VhwxTranslate(key + "Text1", wxString());
    m_Colour1 = VhColourFromLanguage(VhFromWxString(key + "Color1"), "224 224 224");
    // The default applies when the language has no entry. The places are in pixels of the unscaled
    // picture, and DrawContent applies the scale.
    ReadPoint(VhwxTranslate(key + "Pos1", "315 188"), m_Position1);
    m_Text2 = VhwxTranslate(key + "Text2", wxString());
    m_Colour2 = VhColourFromLanguage(VhFromWxString(key + "Color2"), "0 0 0");
    ReadPoint(VhwxTranslate(key + "Pos2", "315 223"), m_Position2);
    // Comes last, when texts, colours, places and scale already belong to the new picture.
    ShowBitmap(true, picture);
    return true;
}

void VhwxPelto3SliderInfoPanel::DrawContent(wxDC& dc)
{
    // The base class draws first, so the texts lie on top of what it paints.
    VhwxSliderInfoPanel::DrawContent(dc);
    const struct
    {
        const wxString& text;
        const wxColour& colour;
        const wxPoint& centre;
    } texts[] = {{m_Text1, m_Colour1, m_Position1}, {m_Text2, m_Colour2, m_Position2}};
    for (const auto& text : texts)
    {
        if (text.text.empty()) continue;
        dc.SetTextForeground(text.colour);
        const wxSize extent = dc.GetTextExtent(text.text);
        // The place is the centre of the text, not its corner. At scale 0.75 the centre (315, 188)
        // moves to (236, 141), and a text of 100 by 20 starts at (186, 131). Only the place is
        // scaled, not the font.
        dc.DrawText(text.text, int(std::lround(text.centre.x * m_Scale)) - extent.x / 2,
                    int(std::lround(text.centre.y * m_Scale)) - extent.y / 2);
    }
}

VhwxPelto3SlidePanel::VhwxPelto3SlidePanel(wxWindow* parent, wxWindowID id)
    : VhwxSliderPanel(parent, id, kInterval, kDuration)
{
    // The bubble is a child of the panel, which therefore deletes it. Its size here lasts until a
    // picture is shown.
    m_InfoPanel =
        new VhwxPelto3SliderInfoPanel(this, wxID_ANY, wxSize(150, 100), wxDefaultPosition);
    m_InfoPanel->Prepare();
}

VhwxPelto3SlidePanel::~VhwxPelto3SlidePanel()
{
    // The bubble goes with the panel's children.
    m_InfoPanel = nullptr;
}

bool VhwxPelto3SlidePanel::Show(bool show)
{
    if (!show && m_InfoPanel) m_InfoPanel->Hide();
    return VhwxSliderPanel::Show(show);
}

wxSizer* VhwxPelto3SlidePanel::CreateContent(wxWindow* window)
{
    for (const Header& header : kHeaders)
        (new VhwxSliderPanelHeader(window, header.id, wxSize(-1, 35)))
            ->SetTitle(VhwxTranslate(header.key, header.key));
    m_Footer = new VhwxSliderPanelFooter(window, 10530, wxSize(-1, 20));
    wxSizer* content = SlidePanelLayout(window, true, true);

    for (const Task& task : kTasks)
    {
        // The cast gives null both for a missing window and for one of another type, so either is
        // passed over.
        auto* button = dynamic_cast<VhwxBitmapButtonBase*>(window->FindWindow(task.button));
        if (!button) continue;
        button->SetHighQualityScaling(true);
        button->SetNormalBitmap(VhReadPngBitmap(task.picture));
    }

    const wxColour linkColour = VhColourFromLanguage("SliderLinkTextFGColor", "255 255 255");
    const wxColour footerColour = VhColourFromLanguage("SliderFooterBGColor", "0 43 71");
    // One row with the column count left at 0, which the sizer works out from its items: two links
    // make two columns of equal width.
    auto* links = new wxGridSizer(1, 0, 0, 0);
    links->Add(
        FooterLink(m_Footer, kHomeLink, VhwxTranslate("Home", "Home"), linkColour, footerColour), 0,
        wxALIGN_CENTER | wxALL, 5);
    links->Add(FooterLink(m_Footer, kPreferencesLink, VhwxTranslate("Preferences", "Preferences"),
                          linkColour, footerColour),
               0, wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL | wxALL, 5);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(links, 1, wxEXPAND | wxLEFT | wxRIGHT, 5);
    // The footer owns the sizer from here on.
    m_Footer->SetSizer(row);
    return content;
}

void VhwxPelto3SlidePanel::AfterContent()
{
    for (const int id : kLabelFontOrder)
        VhSetWindowFont(FindWindow(id), 100, 10, wxFONTFAMILY_MODERN, wxFONTSTYLE_NORMAL,
                        wxFONTWEIGHT_NORMAL, false, wxString());
    for (const int id : {kHomeLink, kPreferencesLink})
        VhSetWindowFont(FindWindow(id), 110, 8, wxFONTFAMILY_MODERN, wxFONTSTYLE_NORMAL,
                        wxFONTWEIGHT_NORMAL, false, wxString());
    const wxColour labelColour = VhColourFromLanguage("SliderBtnTextFGColor", "0 43 71");
    for (const Task& task : kTasks)
    {
        VhwxControlProxy label(this, task.label);
        label.SetFont(labelColour, 0, 0, 0);
        label.SetLocalizedText(VhString(), task.labelKey);
    }
    // The bubble follows the mouse over the buttons, whose own windows get its events.
    std::vector<wxWindow*> pending(GetChildren().begin(), GetChildren().end());
    // Walks all descendants with an explicit stack, since mouse events do not travel up to the
    // parent by themselves. The bubble is left out together with its children.
    while (!pending.empty())
    {
        wxWindow* child = pending.back();
        pending.pop_back();
        if (child == m_InfoPanel) continue;
        for (const auto& type : {wxEVT_MOTION, wxEVT_ENTER_WINDOW, wxEVT_LEAVE_WINDOW})
            child->Bind(type,
                        [this, child](wxMouseEvent& event)
                        {
                            // A copy is changed so that the child still sees its own coordinates.
                            // For a child at (20, 50) in the panel, the point (5, 5) becomes (25,
                            // 55). The handler is bound to the child and so ends with the child it
                            // captures.
                            wxMouseEvent own(event);
                            own.SetPosition(
                                ScreenToClient(child->ClientToScreen(event.GetPosition())));
                            OnMouse(own);
                            // Without this the child would not handle its own mouse events, such
                            // as a button's reaction to the pointer.
                            event.Skip();
                        });
        pending.insert(pending.end(), child->GetChildren().begin(), child->GetChildren().end());
    }
    Layout();
}

wxPoint VhwxPelto3SlidePanel::GetSlidePosition()
{
    const int x =
        GetParent() ? GetParent()->ClientToScreen(wxPoint(0, 0)).x : GetScreenPosition().x;
    const wxRect anchor = GetOwnerRect();
    // An anchor at 100 with height 600 puts a panel of height 400 at 200. A panel taller than its
    // anchor sticks out equally above and below.
    return wxPoint(x, anchor.y + (anchor.height - GetSize().y) / 2);
}

void VhwxPelto3SlidePanel::Slide(bool open)
{
    if (!open && m_InfoPanel) m_InfoPanel->Hide();
    VhwxSliderPanel::Slide(open);
    if (m_Footer) m_Footer->Layout();
}

void VhwxPelto3SlidePanel::OnCommand(wxCommandEvent& event)
{
    if (event.GetEventType() != wxEVT_HYPERLINK)
    {
        // All other commands, such as those of the task buttons, take the base class's course.
        VhwxSliderPanel::OnCommand(event);
        return;
    }
    // The links leave the panel where it is.
    if (wxWindow* parent = GetParent()) parent->GetEventHandler()->ProcessEvent(event);
}

void VhwxPelto3SlidePanel::OnMouse(wxMouseEvent& event)
{
    VhwxSliderPanel::OnMouse(event);
    // With popups off this returns before any fade, so a bubble already visible is not faded out
    // here.
    if (m_State != kOpen || !m_InfoPanel || !m_Popups) return;
    const wxPoint screen = ClientToScreen(event.GetPosition());
    const Task* hit = nullptr;
    for (const int id : kHitOrder)
        if (ButtonContainsPoint(id, screen))
        {
            hit = FindTask(id);
            break;
        }
    // No button under the mouse and a picture that cannot be read both end in a fade-out. Moving
    // on within a button costs no fade, as the alpha is already at its target.
    const bool shown = hit && m_InfoPanel->SetInfo(hit->infoKey);
    FadeInfoPanel(shown, kFadeDelay);
}

void VhwxPelto3SlidePanel::AnchorTo(wxWindow* anchor)
{
    // Without a window the previous anchor stays in force.
    if (!anchor) return;
    const wxPoint origin = anchor->ClientToScreen(wxPoint(0, 0));
    const wxSize size = anchor->GetSize();
    SetOwnerRect(origin.x, origin.y, size.x, size.y);
}

void VhwxPelto3SlidePanel::SetPanelHeight(int height)
{
    // Full and current height change together, so a slide under way carries on with the new one.
    m_FullSize.y = height;
    m_CurrentSize.y = height;
    // The limits come before the resize, because the new height may lie outside the old ones.
    SetSizeHints(m_StartSize, m_FullSize);
    // A moving panel takes the height at its next step; an open one takes it now.
    if (m_State != kOpen || !IsShown()) return;
    SetSize(m_CurrentSize);
    Layout();
    ApplyShape(m_CurrentSize.x, m_CurrentSize.y, 0);
}

// Runs in the caller's thread and returns only when the target is reached. It starts from the
// current alpha, so a bubble already there takes no round at all.
void VhwxPelto3SlidePanel::FadeInfoPanel(bool show, int delayMilliseconds)
{
    if (!m_InfoPanel) return;
    const int target = show ? kInfoShown : 0;
    uint32_t start = Now();
    while (show ? m_InfoAlpha < target : m_InfoAlpha > target)
    {
        // At least one step a round, so a clock that stands still cannot hold the loop.
        const int elapsed =
            int(std::clamp<uint32_t>(VhSystem::ElapsedClock(start, Now()), 1, kInfoShown));
        // With a delay of 25 and a first round under a millisecond, the alpha goes 1, 26, 51 and
        // so on to 251, and then stops at 254: twelve rounds.
        m_InfoAlpha = show ? std::min(target, m_InfoAlpha + elapsed)
                           : std::max(target, m_InfoAlpha - elapsed);
        // Taken before the sleep, so that the time slept counts towards the next step.
        start = Now();
        m_InfoPanel->RequestAlpha(m_InfoAlpha);
        VhSystem::Sleep(delayMilliseconds);
    }
    // Without a compositing window manager a transparent window still shows.
    if (!show && m_InfoPanel->IsShown()) m_InfoPanel->Hide();
}

bool VhwxPelto3SlidePanel::ButtonContainsPoint(int id, const wxPoint& screenPoint) const
{
    const wxWindow* window = FindWindow(id);
    // FindWindow also returns the panel itself when the id is its own, which would make every
    // point on the panel a hit.
    if (!window || window == this) return false;
    const wxRect area(window->ClientToScreen(wxPoint(0, 0)), window->GetSize());
    return area.Contains(screenPoint);
}

void VhwxPelto3SlidePanel::ShowWanted()
{
    // Goes through Show, so that hiding takes the bubble along.
    Show(m_WantedShown && m_State != kClosed);
}
