#pragma once

#include "VhDataBase.h"
#include "VhString.h"

#include <cstdint>

// The record the profile tests fill: "Name" and "Description" of the last run and a "Tests" block
// with one sub-data base per recorded test ("Name", "Success", "ResultText", "ErrorText" and the
// test's own values). A test is addressed by its entry key or by its "Name".
class VhTestResult : public VhDataBase
{
public:
    VhTestResult() = default;

    void SetName(const VhString& text);
    void SetDescription(const VhString& text);

    // Never creates the "Tests" block.
    int32_t GetTestCount() const;
    // VhNotFound without "Tests" or for an entry that is no block; VhIndexError out of range.
    VhString GetTestName(int32_t index) const;
    // By entry key, else by the first entry whose "Name" equals name; with create a missing test
    // gets the next decimal key. Every call makes the "Tests" block when it is missing.
    VhDataBase* FindTest(const VhString& name, bool create);
    bool HasTest(const VhString& name);
    // VhNotFound for a test that FindTest does not find. No "Success" reads as success.
    bool GetSuccess(const VhString& name);
    VhString GetResultText(const VhString& name);
    VhString GetErrorText(const VhString& name);
    // Create the test when it is missing.
    void SetSuccess(const VhString& name, bool success);
    void SetResultText(const VhString& name, const VhString& text);
    void SetErrorText(const VhString& name, const VhString& text);
    // Attaches entry under "Tests/" + key, replacing what lay there; null does nothing. With adopt
    // the caller's reference passes to the record.
    void SetTestData(const VhString& key, VhDataBase* entry, bool adopt);
    // The entry under that key, else FindTest without create.
    VhDataBase* GetTestData(const VhString& name);

private:
    VhDataBase& FoundTest(const VhString& name);
};
