#include "VhLinkedFileSpec.h"

#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

TEST(VhLinkedFileSpecTest, TargetsFromLinkFiles)
{
    const std::string file = (VhTestFolder() / "engine.so").string();
    struct Row
    {
        const char* name;
        const char* linkText; // nullptr: no link file
        bool resolves;
        std::string target;
    };
    const Row rows[] = {
        {"no link file", nullptr, false, file},
        {"first line", "/opt/other.so\n/ignored.so\n", true, "/opt/other.so"},
        {"carriage returns", "/opt/cr.so\r\n", true, "/opt/cr.so"},
        {"blanks belong to the path", "/opt/a b.so\n", true, "/opt/a b.so"},
        {"relative target as it stands", "sub/x.so", true, "sub/x.so"},
        {"leading line ends are skipped", "\n\r\n/opt/late.so", true, "/opt/late.so"},
        {"empty link", "", true, ""},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        fs::remove(file + ".link");
        if (row.linkText) std::ofstream(file + ".link", std::ios::binary) << row.linkText;
        VhLinkedFileSpec linked(VhFileSpec(VhString(file.c_str())));
        EXPECT_EQ(linked.ResolveLink(), row.resolves);
        VhLinkedFileSpec fresh(VhFileSpec(VhString(file.c_str())));
        EXPECT_STREQ(fresh.GetTarget().GetPath().CStr(), row.target.c_str());
    }
    fs::remove(file + ".link");
}

TEST(VhLinkedFileSpecTest, ALinkFileNamedItselfIsReadDirectly)
{
    const fs::path link = VhTestHome() / "direct.link";
    std::ofstream(link) << "/opt/direct.so\n";
    VhLinkedFileSpec linked(VhFileSpec(VhString(link.c_str())));
    EXPECT_STREQ(linked.GetTarget().GetPath().CStr(), "/opt/direct.so");
}

TEST(VhLinkedFileSpecTest, AnUnreadableLinkCountsAsAbsent)
{
    const fs::path file = VhTestHome() / "folder-link.so";
    fs::create_directories(file.string() + ".link");
    VhLinkedFileSpec linked(VhFileSpec(VhString(file.c_str())));
    EXPECT_FALSE(linked.ResolveLink());
    EXPECT_STREQ(linked.GetTarget().GetPath().CStr(), file.c_str());
}
