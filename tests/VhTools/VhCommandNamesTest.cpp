#include "VhCommandNames.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
struct NameCase
{
    const char* name;
    int32_t id;
    const char* expected;
};

TEST(VhCommandNamesTest, NamesComeFromTheTable)
{
    const NameCase cases[] = {
        {"first of the table", 1, "VhUIStartedUp"},
        {"second", 2, "VhTestCmd"},
        {"alert", 1001, "VhShowAlert"},
        {"reply", 1006, "VhReply"},
        {"splash", 1011, "VhShowSplash"},
        {"close", 1101, "VhCloseWindow"},
        {"worker stop", 13001, "VhThreadStopMssg"},
        {"non-Vh name", 10709, "MCDeviceSerial"},
        {"id of two families: first pair wins", 4281, "VhOptDeviceLinkLoadRef"},
        {"end of the table", -1, "Dummy"},
        {"idle has no name", VhIdleMessage, "0"},
        {"debug line has no name", VhWriteDebugLine, "38"},
        {"information box has no name", VhInformationMessage, "1000"},
        {"question with No as default has no name", VhAskYesNoDefaultNo, "1022"},
        {"log clearing has no name", VhClearLogCommand, "3000"},
        {"spectrum window has no name", VhShowSpectrumWindow, "4690"},
        {"worker progress has no name", VhThreadProgressMssg, "13000"},
        {"negative ids print unsigned", -2, "4294967294"},
        {"largest id", INT32_MIN, "2147483648"},
    };
    for (const NameCase& row : cases)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(std::string(VhCommandName(row.id).CStr()), row.expected);
    }
}

TEST(VhCommandNamesTest, ConstantsCarryTheirIds)
{
    EXPECT_EQ(VhReply, 1006);
    EXPECT_EQ(VhCloseWindow, 1101);
    EXPECT_EQ(VhShowAlert, 1001);
    EXPECT_EQ(VhSupportsCommand, 3);
    EXPECT_EQ(VhConvertToGrayProfile, 12401);
}

// Every listed name is found again for its id unless an earlier pair holds that id.
TEST(VhCommandNamesTest, EveryNameIsReachedOrShadowedByAnEarlierPair)
{
    struct Pair
    {
        const char* name;
        int32_t id;
    };
    const Pair pairs[] = {
#define VH_TEST_PAIR(name, id) {#name, id},
        VH_COMMAND_LIST(VH_TEST_PAIR)
#undef VH_TEST_PAIR
    };
    int32_t shadowed = 0;
    for (const Pair& pair : pairs)
    {
        SCOPED_TRACE(pair.name);
        const std::string found = VhCommandName(pair.id).CStr();
        if (found == pair.name) continue;
        ++shadowed;
        EXPECT_NE(found, std::to_string(pair.id));
    }
    // Only the two ids that the device-link optimiser shares with the ink-saving window.
    EXPECT_EQ(shadowed, 2);
}
} // namespace
