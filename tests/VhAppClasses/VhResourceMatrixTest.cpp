/*
 * Checks that a matrix lookup hands the stored resource text to the installed chart reader and
 * returns the matrix it makes. The fake reader leaves its input in g_Seen, which shows both what
 * arrived and whether it ran.
 */
#include "VhResourceMatrix.h"

#include "VhDataBase.h"
#include "VhError.h"
#include "VhResourceMgr.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
std::string g_Seen;

// Stands in for the chart reader: one patch whose only value is the text's length.
VhMatrix LengthReader(const VhString& text)
{
    g_Seen = text.CStr();
    VhMatrix matrix(1, 1);
    matrix.GetRef(0, 0) = double(text.Length());
    return matrix;
}
} // namespace

TEST(VhResourceMatrix, ResourceContentGoesThroughTheInstalledReader)
{
    VhResourceMgr::DeleteInstance();
    VhResourceMgr* mgr = VhResourceMgr::GetInstance();
    VhDataBase* dataBase = new VhDataBase();
    dataBase->SetString("Testcharts/TC9", "CGATS.17\nBEGIN_DATA\nEND_DATA\n");
    mgr->AddDataBase(dataBase);
    dataBase->Release();

    const VhChartTextReader before = VhSetChartTextReader(&LengthReader);
    const VhMatrix matrix = mgr->GetResourceMatrix("Testcharts", "TC9");
    EXPECT_EQ(g_Seen, "CGATS.17\nBEGIN_DATA\nEND_DATA\n");
    // With their newlines the three lines hold 9 + 11 + 9 characters, so both sides are 29.
    EXPECT_DOUBLE_EQ(matrix.Get(0, 0), double(g_Seen.size()));

    // A missing resource fails before any reading.
    g_Seen.clear();
    try
    {
        mgr->GetResourceMatrix("Testcharts", "Missing");
        ADD_FAILURE() << "no error";
    }
    catch (const VhError& error)
    {
        EXPECT_EQ(error.GetCode(), VhResourceNotFound);
    }
    EXPECT_TRUE(g_Seen.empty());

    // The setter returns the reader it replaces, so this call checks that and also leaves none
    // installed; the resource that was read above now fails with VhUndefProc.
    EXPECT_EQ(VhSetChartTextReader(nullptr), &LengthReader);
    try
    {
        mgr->GetResourceMatrix("Testcharts", "TC9");
        ADD_FAILURE() << "no error";
    }
    catch (const VhError& error)
    {
        EXPECT_EQ(error.GetCode(), VhUndefProc);
    }
    // Puts back the reader saved at the start, so later tests do not run with none.
    VhSetChartTextReader(before);
    VhResourceMgr::DeleteInstance();
}
