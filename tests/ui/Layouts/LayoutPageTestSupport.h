#pragma once

#include "LayoutLineColors.h"
#include "VhTestDisplay.h"
#include "VhTestSupport.h"
#include "VhwxApp.h"
#include "VhwxLayout.h"
#include "VhwxTestToolkit.h"
#include "VhwxWidgetDump.h"

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/sizer.h>

#include <sstream>
#include <string>

// A page built on a panel of a test frame as the main-frame layouts build their pages: the panel
// owns the builder's sizer and is sized only by the test.
class LayoutPageTest : public testing::Test
{
protected:
    void SetUp() override
    {
        VhwxStartToolkit([] { return new VhwxApp; });
        // As the main window does before it builds any layout.
        gDLLineColor = wxColour(200, 40, 30);
        m_Frame = new wxFrame(nullptr, wxID_ANY, "page", wxPoint(20, 20), wxSize(800, 600));
    }
    void TearDown() override { m_Frame->Destroy(); }

    wxPanel* Build(VhLayoutBuilder build)
    {
        m_Page = new wxPanel(m_Frame, -1, wxDefaultPosition, wxDefaultSize,
                             wxTAB_TRAVERSAL | wxNO_BORDER);
        build(m_Page, false, true);
        return m_Page;
    }

    // An expected tree typed from a table. A line "include <file>" stands for the tree of a
    // nested builder's table, indented as the line is.
    static std::string Expected(const std::string& file)
    {
        return VhwxNormaliseDump(ExpandIncludes(file, ""));
    }

    static std::string ExpandIncludes(const std::string& file, const std::string& indent)
    {
        const std::string text = VhReadTestFile(std::string(VH_TEST_DATA_DIR "/layouts/") + file);
        EXPECT_FALSE(text.empty()) << file;
        std::istringstream in(text);
        std::string out;
        for (std::string line; std::getline(in, line);)
        {
            const size_t at = line.find_first_not_of(' ');
            if (at != std::string::npos && line.compare(at, 8, "include ") == 0)
                out += ExpandIncludes(line.substr(at + 8), indent + line.substr(0, at));
            else
                out += indent + line + "\n";
        }
        return out;
    }

    wxSize MinimumSize() const { return m_Page->GetSizer()->GetMinSize(); }

    // Gives the page that size and lays it out; the frame's client area matches it.
    void Lay(const wxSize& size)
    {
        m_Frame->SetClientSize(size);
        m_Page->SetSize(wxRect(wxPoint(0, 0), size));
        m_Page->Layout();
    }

    wxRect RectOf(int id) const { return m_Page->FindWindow(id)->GetRect(); }

    // With set_sizer false the builder leaves its parent untouched, whatever call_fit says.
    void ExpectInstallsNothingWithoutSetSizer(VhLayoutBuilder build)
    {
        auto* panel = new wxPanel(m_Frame);
        const wxSize before = panel->GetMinSize();
        wxSizer* top = build(panel, true, false);
        ASSERT_NE(top, nullptr);
        EXPECT_EQ(panel->GetSizer(), nullptr);
        EXPECT_EQ(panel->GetMinSize(), before);
        delete top;
        panel->Destroy();
    }

    void Screenshot(const wxSize& size, const std::string& file)
    {
        Lay(size);
        VhwxShowAndPaint(m_Frame);
        Lay(size);
        m_Frame->Refresh();
        m_Frame->Update();
        VhwxSettle();
        EXPECT_TRUE(VhTestDisplay().SaveScreenshot(std::string(VH_TEST_BINARY_DIR "/") + file));
    }

    wxFrame* m_Frame = nullptr;
    wxPanel* m_Page = nullptr;
};
