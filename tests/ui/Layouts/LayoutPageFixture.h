#pragma once

#include "VhwxLayout.h"

#include <gtest/gtest.h>

#include <wx/colour.h>
#include <wx/gdicmn.h>

#include <string>

class VhwxBook;
class wxFrame;
class wxPanel;
class wxSizer;
class wxWindow;

// Builds pages as the main frame does: a page panel in a tab-less book of a frame, with the
// workflows' line colours set beforehand to colours of their own.
class LayoutPageFixture : public testing::Test
{
protected:
    static const wxColour kDLLine;
    static const wxColour kPrinterLine;
    static const wxColour kReprofilerLine;
    static const wxColour kInkSavingLine;
    // The page size of the screenshots and of the large layout.
    static const wxSize kLarge;

    void SetUp() override;
    void TearDown() override;

    // A new page of the book with the builder's content, shown in the book.
    wxPanel* BuildPage(VhLayoutBuilder builder, const char* text);

    // The window's tree equals the typed file of tests/data/layouts; the contents of book pages
    // are left out, as each page has its own file.
    static void ExpectTree(wxWindow* window, const char* file);

    // Lays the page out at that size, as the book would.
    static void LayOut(wxPanel* page, const wxSize& size);
    static wxSize MinimumOf(wxPanel* page);

    // The window of that id on the page; fails the test when there is none.
    static wxWindow* Find(wxWindow* page, int id);

    // The sizer holds the window of that id on the page, directly or in a nested sizer.
    static bool Holds(wxSizer* sizer, wxWindow* page, int id);

    // The rule 10281 of the page runs across it, one pixel high, in the line colour set before
    // the build, at the page's minimum size and at the large size; a later change of the line
    // colour does not reach it.
    static void ExpectRule(wxPanel* page, const wxColour& line, wxColour& global);

    // The window keeps that size at the page's minimum size and at the large size.
    static void ExpectFixedSize(wxPanel* page, int id, const wxSize& size);

    // With set_sizer false the builder leaves its parent untouched, whatever call_fit says.
    void ExpectNothingInstalledWithoutSetSizer(VhLayoutBuilder builder);

    // Shows the page at the large size and saves the screen in the build folder.
    void Screenshot(wxPanel* page, const char* file);

    wxFrame* m_Frame = nullptr;
    VhwxBook* m_Book = nullptr;
};
