/*
 * Checks the shared colour constants by value, type and address, and checks that copies are
 * independent of them. One table of expected values drives both the threaded test and the value
 * test. It holds function pointers, so a colour is made when a test calls its function, not when
 * the table is built.
 */
#include "VhStandardColors.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace
{
using ColorFunction = const VhVector& (*)();

struct StandardRow
{
    const char* name;
    // Storing a pointer instead of the colour leaves the first call to the racing threads; calling
    // the function while filling the table would make the colours too early.
    ColorFunction function;
    VhColorType type;
    std::vector<double> values;
};

const std::vector<StandardRow>& StandardRows()
{
    // The language lets one thread initialise a local static while the others wait, so the threads
    // may share this table from their first call.
    static const std::vector<StandardRow> rows = {
        {"BlackXYZ", VhBlackXYZ, VhColorTypeXYZ, {0, 0, 0}},
        {"D50XYZ", VhD50XYZ, VhColorTypeXYZ, {96.42, 100, 82.49}},
        {"D65XYZ", VhD65XYZ, VhColorTypeXYZ, {95.04, 100, 108.89}},
        {"IlluminantAXYZ", VhIlluminantAXYZ, VhColorTypeXYZ, {109.85, 100, 35.58}},
        {"IlluminantCXYZ", VhIlluminantCXYZ, VhColorTypeXYZ, {98.07, 100, 118.23}},
        {"F2XYZ", VhF2XYZ, VhColorTypeXYZ, {99.19, 100, 67.40}},
        {"F7XYZ", VhF7XYZ, VhColorTypeXYZ, {95.04, 100, 108.76}},
        {"F11XYZ", VhF11XYZ, VhColorTypeXYZ, {100.97, 100, 64.37}},
        {"EqualEnergyXYZ", VhEqualEnergyXYZ, VhColorTypeXYZ, {100, 100, 100}},
        {"ICC4BlackXYZ", VhICC4BlackXYZ, VhColorTypeXYZ, {0.336, 0.34731, 0.287}},
        {"LabBlack", VhLabBlack, VhColorTypeLab, {0, 0, 0}},
        {"LabWhite", VhLabWhite, VhColorTypeLab, {100, 0, 0}},
        {"LabMidGray", VhLabMidGray, VhColorTypeLab, {50, 0, 0}},
        {"RGBBlack", VhRGBBlack, VhColorTypeRGB, {0, 0, 0}},
        {"RGBWhite", VhRGBWhite, VhColorTypeRGB, {255, 255, 255}},
        {"RGBMidGray", VhRGBMidGray, VhColorTypeRGB, {128, 128, 128}},
        {"RGBRed", VhRGBRed, VhColorTypeRGB, {255, 0, 0}},
        {"RGBGreen", VhRGBGreen, VhColorTypeRGB, {0, 255, 0}},
        {"RGBBlue", VhRGBBlue, VhColorTypeRGB, {0, 0, 255}},
        {"RGBCyan", VhRGBCyan, VhColorTypeRGB, {0, 255, 255}},
        {"RGBMagenta", VhRGBMagenta, VhColorTypeRGB, {255, 0, 255}},
        {"RGBYellow", VhRGBYellow, VhColorTypeRGB, {255, 255, 0}},
        {"CMYKWhite", VhCMYKWhite, VhColorTypeCMYK, {0, 0, 0, 0}},
    };
    return rows;
}
} // namespace

// Runs first in its own process under ctest, so the colours are made here by racing threads.
TEST(VhStandardColorsTest, FirstUseFromManyThreadsGivesOneVector)
{
    std::vector<std::vector<const VhVector*>> seen(8);
    std::vector<std::thread> threads;
    // Each thread fills its own inner vector, and the outer one is not resized while they run, so
    // the captured references stay valid.
    for (auto& addresses : seen)
        threads.emplace_back(
            [&addresses]
            {
                for (const StandardRow& row : StandardRows())
                    addresses.push_back(&row.function());
            });
    for (std::thread& t : threads)
        t.join();
    // Compares addresses, not values: a colour made twice would have equal numbers but show up
    // here as two objects.
    for (const auto& addresses : seen)
        EXPECT_EQ(addresses, seen[0]);
}

TEST(VhStandardColorsTest, ValuesAndTypes)
{
    for (const StandardRow& row : StandardRows())
    {
        SCOPED_TRACE(row.name);
        const VhVector& color = row.function();
        EXPECT_EQ(color.GetType(), row.type);
        // An assertion, because the loop below indexes row.values by the size of the colour.
        ASSERT_EQ(color.GetSize(), static_cast<int32_t>(row.values.size()));
        for (int32_t i = 0; i < color.GetSize(); ++i)
            EXPECT_EQ(color[i], row.values[static_cast<size_t>(i)]);
        EXPECT_EQ(&row.function(), &color);
    }
}

TEST(VhStandardColorsTest, ACopyChangesWithoutTouchingTheSharedColour)
{
    VhVector copy = VhD50XYZ();
    // Shrinking one copy and writing into another covers both ways in which a change could reach
    // the shared vector if storage were still common to them.
    copy.Resize(0);
    VhVector other = VhRGBMidGray();
    other.GetValueRef(1) = 7;
    EXPECT_EQ(VhD50XYZ().GetSize(), 3);
    EXPECT_EQ(VhD50XYZ()[2], 82.49);
    EXPECT_EQ(VhRGBMidGray()[1], 128.0);
}

TEST(VhStandardColorsTest, MakeColor)
{
    const VhVector lab = VhMakeColor(VhColorTypeLab, 50, -20, 30);
    EXPECT_EQ(lab.GetType(), VhColorTypeLab);
    ASSERT_EQ(lab.GetSize(), 3);
    EXPECT_EQ(lab[0], 50.0);
    EXPECT_EQ(lab[1], -20.0);
    EXPECT_EQ(lab[2], 30.0);
}
