/*
 * Keeps the recorded tests as blocks under "Tests" in the data base it derives from and reaches
 * their fields by test name. The getters go through FoundTest, which throws for an unknown test,
 * and the setters through FindTest with create, which adds it. FindTest makes the "Tests" block
 * itself, so even a plain query can change the record and is not const.
 */
#include "VhTestResult.h"

#include "VhError.h"

namespace
{
const char* const kTestResultTests = "Tests";
const char* const kTestResultName = "Name";
} // namespace

void VhTestResult::SetName(const VhString& text)
{
    SetString(kTestResultName, text);
}

void VhTestResult::SetDescription(const VhString& text)
{
    SetString("Description", text);
}

int32_t VhTestResult::GetTestCount() const
{
    const VhDataBase* tests = GetSubDataBase(kTestResultTests);
    return tests ? tests->GetCount() : 0;
}

VhString VhTestResult::GetTestName(int32_t index) const
{
    const VhDataBase* tests = GetSubDataBase(kTestResultTests);
    if (!tests) VH_THROW_MSG(VhNotFound, "the test record holds no tests");
    const VhDataBase* entry = tests->GetSubDataBaseAt(index);
    if (!entry) VH_THROW_MSG(VhNotFound, "the test record's entry is no test");
    return entry->GetString(kTestResultName, "");
}

VhDataBase* VhTestResult::FindTest(const VhString& name, bool create)
{
    VhDataBase* tests = GetOrCreateSubDataBase(kTestResultTests, true);
    // The key wins over the name: asking for "3" gives the entry stored under "3" even if another
    // entry has that as its "Name".
    if (VhDataBase* byKey = tests->GetSubDataBase(name)) return byKey;
    for (int32_t i = 0; i < tests->GetCount(); ++i)
    {
        VhDataBase* entry = tests->GetSubDataBaseAt(i);
        if (entry && entry->GetString(kTestResultName, "") == name) return entry;
    }
    if (!create) return nullptr;
    // The entry count before adding becomes the key, "3" in a record of three; the name goes
    // inside, where the loop above looks for it.
    VhDataBase* entry = tests->GetOrCreateSubDataBase(VhString().SetLong(tests->GetCount()), true);
    entry->SetString(kTestResultName, name);
    return entry;
}

bool VhTestResult::HasTest(const VhString& name)
{
    return FindTest(name, false) != nullptr;
}

VhDataBase& VhTestResult::FoundTest(const VhString& name)
{
    // Looking up without create matters: a freshly made entry has no "Success" and would read as
    // passed.
    VhDataBase* entry = FindTest(name, false);
    if (!entry)
        throw VhError(VhNotFound, VhString::Format("no test named \"%s\"", name.CStr()).CStr(),
                      __FILE__, __LINE__);
    return *entry;
}

bool VhTestResult::GetSuccess(const VhString& name)
{
    return FoundTest(name).GetBool("Success", true);
}

VhString VhTestResult::GetResultText(const VhString& name)
{
    return FoundTest(name).GetString("ResultText", "");
}

VhString VhTestResult::GetErrorText(const VhString& name)
{
    return FoundTest(name).GetString("ErrorText", "");
}

void VhTestResult::SetSuccess(const VhString& name, bool success)
{
    // With create FindTest ends in an entry on every path, so the result is used without a null
    // check.
    FindTest(name, true)->SetBool("Success", success);
}

void VhTestResult::SetResultText(const VhString& name, const VhString& text)
{
    FindTest(name, true)->SetString("ResultText", text);
}

void VhTestResult::SetErrorText(const VhString& name, const VhString& text)
{
    FindTest(name, true)->SetString("ErrorText", text);
}

void VhTestResult::SetTestData(const VhString& key, VhDataBase* entry, bool adopt)
{
    if (!entry) return;
    // No "Name" is set here; an entry that should also be found by name has to bring its own.
    SetSubDataBase(VhString(kTestResultTests) + "/" + key, entry, adopt);
}

VhDataBase* VhTestResult::GetTestData(const VhString& name)
{
    if (VhDataBase* byKey = GetSubDataBase(VhString(kTestResultTests) + "/" + name)) return byKey;
    return FindTest(name, false);
}
