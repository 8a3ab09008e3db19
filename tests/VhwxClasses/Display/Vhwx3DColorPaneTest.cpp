#include "Vhwx3DColorPane.h"

#include "VhTestDisplay.h"
#include "VhwxApp.h"
#include "VhwxTestToolkit.h"

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/panel.h>

#include <GL/gl.h>

#include <array>
#include <bit>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
constexpr int32_t kColorPaneHandle = 6160;

// The hexadecimal text of point records.
std::string Records(const std::vector<Vhwx3DColorPane::Point>& points)
{
    std::string text;
    for (const Vhwx3DColorPane::Point& point : points)
    {
        for (const float value : {point.red, point.green, point.blue, point.x, point.y, point.z})
        {
            const uint32_t bits = std::bit_cast<uint32_t>(value);
            char hex[9];
            for (int byte = 0; byte < 4; ++byte)
                std::snprintf(hex + 2 * byte, 3, "%02X", (bits >> (8 * byte)) & 0xFF);
            text += hex;
        }
    }
    return text;
}

class Vhwx3DColorPaneTest : public testing::Test
{
protected:
    void SetUp() override
    {
        VhwxStartToolkit([] { return new VhwxApp; });
        m_Frame = new wxFrame(nullptr, wxID_ANY, "colour view", wxPoint(40, 40), wxSize(300, 300));
        auto* panel = new wxPanel(m_Frame);
        m_View = new Vhwx3DColorPane(panel, wxID_ANY, wxSize(200, 200), kColorPaneHandle);
        m_View->SetClock([this] { return m_Now; });
    }
    void TearDown() override { m_Frame->Destroy(); }

    void Send(int32_t command, int32_t value1 = 0, const char* text = "")
    {
        VhBoundStubEngine().CallUI(command, kColorPaneHandle, value1, text, 0);
    }

    // The pixel of the scene as it stands. Two paints leave it in both buffers, whether the
    // swap copies or exchanges them.
    std::array<int, 3> PixelAt(int x, int y)
    {
        for (int paint = 0; paint < 2; ++paint)
        {
            m_View->Refresh(false);
            m_View->Update();
            VhwxSettle();
        }
        m_View->SetCurrent(*m_View->GetContext());
        glFinish();
        glReadBuffer(GL_BACK);
        unsigned char rgb[3] = {};
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(x, m_View->GetClientSize().y - 1 - y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
        return {rgb[0], rgb[1], rgb[2]};
    }

    void Mouse(wxEventType type, int x, int y, bool left = true, bool right = false)
    {
        wxMouseEvent event(type);
        event.SetPosition(wxPoint(x, y));
        event.m_leftDown = left;
        event.m_rightDown = right;
        event.SetEventObject(m_View);
        m_View->GetEventHandler()->ProcessEvent(event);
    }

    void Tick()
    {
        // A tick as the view's timer sends it; the view does not ask which timer.
        wxTimer timer;
        wxTimerEvent tick(timer);
        m_View->GetEventHandler()->ProcessEvent(tick);
    }

    wxFrame* m_Frame = nullptr;
    Vhwx3DColorPane* m_View = nullptr;
    int64_t m_Now = 1000;
};
} // namespace

TEST_F(Vhwx3DColorPaneTest, PointsLandWhereThePerspectivePutsThem)
{
    VhwxShowAndPaint(m_Frame);
    ASSERT_TRUE(m_View->GetContext()->IsOK());
    Send(4442, 2);
    EXPECT_EQ(PixelAt(10, 10), (std::array<int, 3>{192, 192, 192})) << "background";
    m_View->SetPoints(Records({{255, 0, 0, 0.5f, 0.5f, 0.5f}}).c_str());
    // The client area is a little smaller than the view: its border is sunken.
    const wxSize client = m_View->GetClientSize();
    const int cx = client.x / 2, cy = client.y / 2;
    const std::array<int, 3> centre = PixelAt(cx, cy);
    EXPECT_NEAR(centre[0], 255, 1);
    EXPECT_NEAR(centre[1], 0, 1);
    EXPECT_NEAR(centre[2], 0, 1);

    m_View->SetPoints(Records({{0, 0, 255, 1.0f, 0.5f, 0.5f}}).c_str());
    std::vector<int> blue;
    for (int x = 110; x < 140; ++x)
    {
        if (PixelAt(x, cy)[2] == 255) blue.push_back(x);
    }
    ASSERT_FALSE(blue.empty());
    // x = 1 is 0.5 right of the centre, 5 away, under a 45 degree view: 0.2414 of the half width,
    // pixel 124 of 200.
    EXPECT_NEAR((blue.front() + blue.back()) / 2.0, cx + 0.2414 * cx, 2);

    for (const int mode : {1, 2, 3})
    {
        SCOPED_TRACE(mode);
        m_View->SetPoints(Records({{255, 0, 0, 0.5f, 0.5f, 0.5f}}).c_str());
        Send(4447, mode);
        Send(3018, 0, "7 0");
        EXPECT_EQ(PixelAt(cx, cy), (std::array<int, 3>{192, 192, 192})) << "hidden";
        Send(3018, 0, "");
        EXPECT_EQ(PixelAt(cx, cy)[0], 255) << "shown again";
    }
}

TEST_F(Vhwx3DColorPaneTest, MessagesChangeTheView)
{
    VhwxShowAndPaint(m_Frame);
    std::vector<int> modes;
    for (int i = 0; i < 5; ++i)
    {
        Send(4442, 0);
        modes.push_back(m_View->GetColourMode());
    }
    EXPECT_EQ(modes, (std::vector<int>{1, 2, 3, 1, 2}));
    Send(4442, 2);
    EXPECT_EQ(m_View->GetColourMode(), 2);

    m_View->SetPointSize(0.05f);
    Send(4441);
    EXPECT_FLOAT_EQ(m_View->GetPointSize(), 0.1f / 1.5f);
    Send(4440);
    EXPECT_FLOAT_EQ(m_View->GetPointSize(), 0.1f);

    Send(4443);
    EXPECT_EQ(m_View->GetDisplayFlags(), 1);
    Send(4444, 0, "1 0.1 0.2 x");
    EXPECT_EQ(m_View->GetDisplayFlags(), 1) << "a malformed marker changes nothing";
    Send(4444, 0, "1 0.1 0.2 0.3");
    EXPECT_EQ(m_View->GetDisplayFlags(), 3);
    Send(4447, 0);
    EXPECT_EQ(m_View->GetDrawMode(), 1);
    VhBoundStubEngine().CallUI(4447, kColorPaneHandle + 1, 2, "", 0);
    EXPECT_EQ(m_View->GetDrawMode(), 1) << "another view's message";
    Send(4445, 0, "z 20");
    EXPECT_EQ(m_View->GetViewAngle(), 20.0f) << "the script ran when the list was compiled";
    m_View->SetViewOptions(4, 0.0);
    EXPECT_EQ(m_View->GetViewAngle(), 20.0f);
}

TEST_F(Vhwx3DColorPaneTest, PointDataAndAutomaticSizes)
{
    VhwxShowAndPaint(m_Frame);
    const std::string one = Records({{1, 2, 3, 0.5f, 0.5f, 0.5f}});
    struct Row
    {
        const char* name;
        std::string text;
        size_t count;
    };
    const Row rows[] = {
        {"25 bytes give one point", one + "00", 1},
        {"an odd length gives none", one + "0", 0},
        {"a non-hexadecimal character gives none", "G" + one.substr(1), 0},
        {"empty", "", 0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        m_View->SetPoints(row.text.c_str());
        EXPECT_EQ(m_View->GetPoints().size(), row.count);
    }
    EXPECT_EQ(m_View->GetPoints().empty() ? 0.0f : 1.0f, 0.0f);

    m_View->SetPointSize(0.0f);
    std::vector<Vhwx3DColorPane::Point> points(100, {10, 20, 30, 0.5f, 0.5f, 0.5f});
    m_View->SetPoints(Records(points).c_str());
    EXPECT_EQ(m_View->GetDrawMode(), 3);
    EXPECT_EQ(m_View->GetPointSize(), 3.0f);
    points.resize(20000, {10, 20, 30, 0.25f, 0.5f, 0.75f});
    m_View->SetPoints(Records(points).c_str());
    EXPECT_EQ(m_View->GetDrawMode(), 3);
    EXPECT_EQ(m_View->GetPointSize(), 3.0f);
}

// Large point sets take long to draw, so they run on their own.
class Vhwx3DColorPaneCountTest : public Vhwx3DColorPaneTest
{
};

TEST_F(Vhwx3DColorPaneCountTest, TheFirstPointSetChoosesSizeAndShapeByItsCount)
{
    struct Row
    {
        const char* name;
        size_t count;
        float size;
        int drawMode; // 0: not painted
    };
    const Row rows[] = {
        {"500 points", 500, 3.0f, 0},
        {"501 points", 501, 2.0f, 0},
        {"4000 points", 4000, 2.0f, 0},
        {"4001 points", 4001, 2.0f / 1.5f, 0},
        {"10 000 points", 10000, 2.0f / 1.5f, 3},
        {"10 001 points", 10001, 2.0f / 1.5f, 2},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        auto* view = new Vhwx3DColorPane(m_View->GetParent(), wxID_ANY, wxSize(60, 60),
                                         kColorPaneHandle + 1);
        const std::vector<Vhwx3DColorPane::Point> points(row.count, {10, 20, 30, 0.5f, 0.5f, 0.5f});
        view->SetPoints(Records(points).c_str());
        EXPECT_FLOAT_EQ(view->GetPointSize(), row.size);
        if (row.drawMode != 0)
        {
            // The shape is chosen when the first paint compiles the view's list.
            VhwxShowAndPaint(m_Frame);
            EXPECT_EQ(view->GetDrawMode(), row.drawMode);
        }
        view->Destroy();
    }
}

TEST_F(Vhwx3DColorPaneTest, DraggingTurnsSpinsAndZooms)
{
    VhwxShowAndPaint(m_Frame);
    struct Row
    {
        const char* name;
        int64_t releaseAfter;
        bool spins;
    };
    const Row rows[] = {{"a quick release spins", 149, true},
                        {"a late release does not", 150, false}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        Mouse(wxEVT_LEFT_DOWN, 100, 100);
        Mouse(wxEVT_MOTION, 110, 100);
        Mouse(wxEVT_MOTION, 120, 100);
        const VhQuaternion dragged = m_View->GetRotation();
        const int64_t lastDrag = m_Now;
        m_Now += row.releaseAfter;
        Mouse(wxEVT_LEFT_UP, 120, 100, false);
        EXPECT_EQ(m_View->IsSpinning(), row.spins);
        if (row.spins)
        {
            Tick();
            EXPECT_NE(m_View->GetRotation().x, dragged.x);
            struct TickRow
            {
                const char* name;
                int64_t sinceDrag;
                bool spinsOn;
            };
            const TickRow ticks[] = {{"a minute after the drag it still spins", 60000, true},
                                     {"past the minute it turns once more and stops", 60001, false}};
            for (const TickRow& tick : ticks)
            {
                SCOPED_TRACE(tick.name);
                m_Now = lastDrag + tick.sinceDrag;
                const VhQuaternion before = m_View->GetRotation();
                Tick();
                EXPECT_NE(m_View->GetRotation().x, before.x);
                EXPECT_EQ(m_View->IsSpinning(), tick.spinsOn);
            }
        }
    }
    const float before = m_View->GetCameraDistance();
    Mouse(wxEVT_RIGHT_DOWN, 100, 100, false, true);
    Mouse(wxEVT_MOTION, 100, 80, false, true);
    EXPECT_LT(m_View->GetCameraDistance(), before) << "upwards moves the scene away";
    EXPECT_NEAR(m_View->GetCameraDistance(), before - 20.0f * 10.0f / 200.0f, 0.05f);
}

TEST_F(Vhwx3DColorPaneTest, ScreenshotShowsCloudCubeMarkerAndHull)
{
    std::vector<Vhwx3DColorPane::Point> points;
    for (int i = 0; i < 6; ++i)
    {
        for (int j = 0; j < 6; ++j)
        {
            const float a = i / 5.0f, b = j / 5.0f;
            points.push_back({255 * a, 255 * b, 128, a, b, 0.5f + 0.3f * (a - b)});
        }
    }
    m_View->SetViewOptions(Vhwx3DColorPane::kWireCube | Vhwx3DColorPane::kGridLines, 40.0);
    m_View->SetPoints(Records(points).c_str());
    VhwxShowAndPaint(m_Frame);
    Send(4444, 0, "1 0.2 0.2 0.2");
    Send(4445, 0,
         "r 0 0 0 100 100 100 c 0 0 160 m 10 10 10 l 90 10 10 l 90 90 10 l 10 90 10 l 10 10 10 "
         "l 50 50 90 l 90 10 10 m 90 90 10 l 50 50 90 l 10 90 10");
    VhwxSettle();
    EXPECT_TRUE(VhTestDisplay().SaveScreenshot(VH_TEST_BINARY_DIR "/colour-view.png"));
}
