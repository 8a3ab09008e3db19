#include "AmbriskPlugin.h"

#include "VhError.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace
{
struct PluginEntry
{
    const char* name;
    bool bound;
};

// Every entry of a table in order, with whether it holds a function.
std::vector<PluginEntry> Entries(const AmbriskPluginImpl::EngineApiTable& table)
{
    std::vector<PluginEntry> entries;
#define VH_ROW(name) entries.push_back({#name, table.name != nullptr});
#define VH_ROW_INT(name, params, args, empty) VH_ROW(name)
#define VH_ROW_VALUE(name, params, args) VH_ROW(name)
#define VH_ROW_PTR(type, name, params, args) VH_ROW(name)
#define VH_ROW_VOID(name, params, args) VH_ROW(name)
    VH_ENGINE_API_LIST(VH_ROW_INT, VH_ROW_VALUE, VH_ROW_PTR, VH_ROW_VOID)
    VH_ROW(VhLimitSlopeEx)
#undef VH_ROW_INT
#undef VH_ROW_VALUE
#undef VH_ROW_PTR
#undef VH_ROW_VOID
#undef VH_ROW
    return entries;
}

std::unique_ptr<AmbriskPluginImpl> LoadTestPlugin()
{
    auto table = std::make_unique<AmbriskPluginImpl>();
    table->LoadEnginePlugin(VH_TEST_PLUGIN);
    return table;
}
} // namespace

TEST(AmbriskPluginTest, ProcessTableHoldsTheBuiltInFunctions)
{
    auto& table = *static_cast<AmbriskPluginImpl*>(gAmbriskPlugin);
    const std::vector<PluginEntry> entries = Entries(table.GetTable());
    ASSERT_EQ(entries.size(), 91u);
    for (size_t i = 0; i < entries.size(); ++i)
    {
        SCOPED_TRACE(entries[i].name);
        const bool withoutBuiltIn = i + 1 == 27 || i == 90;
        EXPECT_EQ(entries[i].bound, !withoutBuiltIn);
    }
    EXPECT_EQ(table.GetTable().VhNewVhProfilerRef, &VhNewVhProfilerRef);
    EXPECT_EQ(table.GetTable().VhFreeMemory, &VhFreeMemory);
    EXPECT_EQ(table.GetTable().VhFreeVhLink16Ref, table.GetTable().VhFreeVhTrafoRef);
    EXPECT_EQ(table.GetTable().VhFreeVhLinearizationRef, table.GetTable().VhFreeVhTrafoRef);
    EXPECT_EQ(gAmbriskPlugin->HasEngineFunction(nullptr), 0);
    EXPECT_EQ(gAmbriskPlugin->HasEngineFunction("VhCalcProfile"), 0);
    // Through the table a built-in answers as when called by name.
    EXPECT_EQ(gAmbriskPlugin->VhCalcProfile(nullptr, nullptr, nullptr, nullptr), VhArgErr);
    EXPECT_EQ(gAmbriskPlugin->VhFSSpec2FileSpec(nullptr, nullptr), nullptr);
}

TEST(AmbriskPluginTest, PluginBindsOnlyItsExports)
{
    std::unique_ptr<AmbriskPluginImpl> table = LoadTestPlugin();
    EXPECT_EQ(table->HasEngineFunction(nullptr), 1);
    EXPECT_EQ(table->HasEngineFunction("VhCalcProfile"), 1);
    EXPECT_EQ(table->HasEngineFunction("VhLimitSlopeEx"), 1);
    EXPECT_EQ(table->HasEngineFunction("VhNewVhProfilerRef"), 0);
    EXPECT_NE(table->GetTable().VhLimitSlopeEx, nullptr);

    int32_t bound = 0;
    for (const PluginEntry& entry : Entries(table->GetTable()))
        bound += entry.bound ? 1 : 0;
    EXPECT_EQ(bound, 3);

    EXPECT_EQ(table->VhCalcProfile(nullptr, nullptr, nullptr, nullptr), 4242);
    // An exception that is no VhError stops at the table.
    EXPECT_EQ(table->VhAmbriskSetOption("OOGColor", "1"), VhUnexpectedErr);

    // Empty entries answer without doing anything, and never fall back to the built-ins.
    EXPECT_EQ(table->VhNewVhProfilerRef(), nullptr);
    EXPECT_EQ(table->VhNewMemory(16), nullptr);
    EXPECT_EQ(table->VhColorTrafo2Link8(nullptr, nullptr, 5), 0);
    EXPECT_EQ(table->VhColorTrafo2Link16(nullptr, nullptr, 5), 1);
    EXPECT_EQ(table->VhSetTrafoOption(nullptr, "ReplaceMode", ""), 0);
    EXPECT_EQ(table->VhGetProfileOption(nullptr, "ChannelInfo", nullptr, 0), 0);
    EXPECT_EQ(table->VhSaveProfile(nullptr, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(table->VhGetTrafoDstType(nullptr), 0);
    char name[8] = "keep";
    table->VhFileSpec2Name(nullptr, name, sizeof name);
    EXPECT_STREQ(name, "keep");

    table->BindBuiltInEngine();
    EXPECT_EQ(table->HasEngineFunction(nullptr), 0);
    EXPECT_EQ(table->GetTable().VhNewVhProfilerRef, &VhNewVhProfilerRef);
}

TEST(AmbriskPluginTest, FileThatIsNoLibraryLeavesTheTable)
{
    const std::filesystem::path fake = VhTestFolder() / "libAmbriskProfiler.so";
    VhWriteTestFile(fake, "not a shared object");
    std::unique_ptr<AmbriskPluginImpl> table = LoadTestPlugin();
    const VhError error = VhErrorOf([&] { table->LoadEnginePlugin(fake.string().c_str()); });
    EXPECT_EQ(error.GetCode(), VhLibraryNLoadErr);
    EXPECT_STREQ(error.GetText(), "LibraryNLoadErr");
    EXPECT_EQ(table->HasEngineFunction(nullptr), 1);
    EXPECT_EQ(table->VhCalcProfile(nullptr, nullptr, nullptr, nullptr), 4242);

    AmbriskPluginImpl builtIn;
    EXPECT_EQ(VhErrorCodeOf([&] { builtIn.LoadEnginePlugin(fake.string().c_str()); }),
              VhLibraryNLoadErr);
    EXPECT_EQ(builtIn.GetTable().VhNewVhProfilerRef, &VhNewVhProfilerRef);
}

TEST(AmbriskPluginTest, ReleaseDeletesOnlyATableWithALibrary)
{
    auto* table = new AmbriskPluginImpl;
    table->ReleaseEnginePlugin();
    EXPECT_EQ(table->GetTable().VhNewVhProfilerRef, &VhNewVhProfilerRef);
    table->LoadEnginePlugin(VH_TEST_PLUGIN);
    // The sanitizer reports a leak if this does not delete the table.
    table->ReleaseEnginePlugin();
}

TEST(AmbriskPluginTest, PluginFileLivesBesideTheProgram)
{
    const std::string path = AmbriskPluginPath("AmbriskProfiler.dll").CStr();
    EXPECT_EQ(path, (std::filesystem::read_symlink("/proc/self/exe").parent_path() /
                     "libAmbriskProfiler.so")
                        .string());
    // Where standard output is not the engine's, the line goes to the log and nothing is written.
    struct PluginLineRow
    {
        bool onStandardOutput;
        const char* written;
    };
    for (const PluginLineRow& row :
         {PluginLineRow{true, "AmbriskProfiler not loaded\n"}, PluginLineRow{false, ""}})
    {
        SCOPED_TRACE(row.onStandardOutput);
        testing::internal::CaptureStdout();
        AmbriskLoadEnginePlugin("AmbriskProfiler.dll", "AmbriskProfiler", row.onStandardOutput);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), row.written);
        EXPECT_EQ(gAmbriskPlugin->HasEngineFunction(nullptr), 0);
    }
}

namespace
{
// A call of a table entry with every argument empty: null handles and pointers, zero counts.
template <typename Result, typename... Args>
Result PluginCallWithEmptyArguments(Result (*function)(Args...))
{
    return function(Args{}...);
}
} // namespace

// No entry of the built-in table stands in with VhUndefProc: called with empty arguments every
// function that answers a code refuses them as arguments, except the two option files, which
// answer 0 and are left alone without a profiler, and the three option functions, for which an
// empty key is nothing to do.
TEST(AmbriskPluginTest, EveryBuiltInFunctionRefusesEmptyArguments)
{
    const auto& table = static_cast<AmbriskPluginImpl*>(gAmbriskPlugin)->GetTable();
    const std::vector<std::string> answeringZero = {"VhImportProfilerOptions",
                                                    "VhExportProfilerOptions", "VhSetTrafoOption",
                                                    "VhGetProfileOption", "VhSetProfileOption"};
#define VH_EMPTY_INT(name, params, args, empty)                                                    \
    {                                                                                              \
        SCOPED_TRACE(#name);                                                                       \
        ASSERT_NE(table.name, nullptr);                                                            \
        const int32_t code = PluginCallWithEmptyArguments(table.name);                             \
        EXPECT_NE(code, VhUndefProc);                                                              \
        const bool zero =                                                                          \
            std::find(answeringZero.begin(), answeringZero.end(), #name) != answeringZero.end();   \
        EXPECT_EQ(code, zero ? 0 : int32_t(VhArgErr));                                             \
    }
#define VH_EMPTY_VALUE(name, params, args)
#define VH_EMPTY_PTR(type, name, params, args)
#define VH_EMPTY_VOID(name, params, args)
    VH_ENGINE_API_LIST(VH_EMPTY_INT, VH_EMPTY_VALUE, VH_EMPTY_PTR, VH_EMPTY_VOID)
#undef VH_EMPTY_INT
#undef VH_EMPTY_VALUE
#undef VH_EMPTY_PTR
#undef VH_EMPTY_VOID
}
