/*
 * Checks how a smart pointer keeps the reference count of the object it holds, by reading the
 * count after each construction, assignment and destruction. New objects start at count 1; a
 * pointer built with true as its second argument takes that reference over, while one built
 * without it adds its own. The test nodes' destructors add to a counter on the test's stack, which
 * shows when the last reference went.
 */
#include "VhObjectPtr.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{
// Counts its destruction in an int that must outlive it; a null counter switches this off. Through
// child one node can keep another alive.
class TrackedNode : public VhObject
{
public:
    explicit TrackedNode(int* destroyed = nullptr) : m_Destroyed(destroyed) {}
    ~TrackedNode() override
    {
        if (m_Destroyed) ++*m_Destroyed;
    }

    VhObjectPtr<TrackedNode> child;

private:
    int* m_Destroyed;
};

// Reports a count of 0 while alive, as an object released once too often would.
class OverReleased : public VhObject
{
public:
    int32_t GetRefCount() const override { return 0; }
    // Records the call without touching a count or deleting, so an instance can live on the stack.
    void Release() override { ++releases; }
    int releases = 0;
};
} // namespace

TEST(VhObjectPtr, RetainAndReleaseCounts)
{
    // Each row starts from two heap objects a and b at count 1, held by the test.
    struct Row
    {
        const char* name;
        std::function<void(TrackedNode*, TrackedNode*)> action;
        int32_t countA;
        int32_t countB;
    };
    const Row rows[] = {
        {"retain on construction",
         [](TrackedNode* a, TrackedNode*)
         {
             VhObjectPtr<TrackedNode> p(a);
             EXPECT_EQ(a->GetRefCount(), 2);
         },
         1, 1},
        {"attach takes over the reference",
         [](TrackedNode* a, TrackedNode*)
         {
             // The extra reference lifts the count to 2 and p takes it over without adding one;
             // p's destructor then brings it back to 1. Without this line p would use up the
             // reference the test still needs.
             a->Retain();
             VhObjectPtr<TrackedNode> p(a, true);
             EXPECT_EQ(a->GetRefCount(), 2);
         },
         1, 1},
        {"copy retains, both release",
         [](TrackedNode* a, TrackedNode*)
         {
             VhObjectPtr<TrackedNode> p(a);
             VhObjectPtr<TrackedNode> q(p);
             EXPECT_EQ(a->GetRefCount(), 3);
         },
         1, 1},
        {"assignment moves the reference",
         [](TrackedNode* a, TrackedNode* b)
         {
             VhObjectPtr<TrackedNode> p(a);
             VhObjectPtr<TrackedNode> q(b);
             p = q;
             EXPECT_EQ(a->GetRefCount(), 1);
             EXPECT_EQ(b->GetRefCount(), 3);
         },
         1, 1},
        {"self-assignment changes nothing",
         [](TrackedNode* a, TrackedNode*)
         {
             VhObjectPtr<TrackedNode> p(a);
             VhObjectPtr<TrackedNode>& alias = p;
             p = alias;
             EXPECT_EQ(a->GetRefCount(), 2);
         },
         1, 1},
        {"same object assigned changes nothing",
         [](TrackedNode* a, TrackedNode*)
         {
             VhObjectPtr<TrackedNode> p(a);
             VhObjectPtr<TrackedNode> q(a);
             p = q;
             EXPECT_EQ(a->GetRefCount(), 3);
         },
         1, 1},
        {"null assigned releases",
         [](TrackedNode* a, TrackedNode*)
         {
             VhObjectPtr<TrackedNode> p(a);
             p = VhObjectPtr<TrackedNode>();
             EXPECT_EQ(a->GetRefCount(), 1);
             EXPECT_EQ(p, nullptr);
         },
         1, 1},
        {"object kept by a member",
         [](TrackedNode* a, TrackedNode* b) { a->child = VhObjectPtr<TrackedNode>(b); }, 1, 2},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        int destroyed = 0;
        auto* a = new TrackedNode(&destroyed);
        auto* b = new TrackedNode(&destroyed);
        row.action(a, b);
        EXPECT_EQ(a->GetRefCount(), row.countA);
        EXPECT_EQ(b->GetRefCount(), row.countB);
        EXPECT_EQ(destroyed, 0);
        // In the last row a's destruction drops child and takes b from 2 to 1, so the test's own
        // reference to b is still there for the next line.
        a->Release();
        b->Release();
        EXPECT_EQ(destroyed, 2);
    }
}

TEST(VhObjectPtr, LastHolderDestroys)
{
    int destroyed = 0;
    {
        VhObjectPtr<TrackedNode> p(new TrackedNode(&destroyed), true);
        VhObjectPtr<TrackedNode> q(p);
        EXPECT_EQ(p->GetRefCount(), 2);
    }
    EXPECT_EQ(destroyed, 1);
}

TEST(VhObjectPtr, AssignmentRetainsBeforeReleasing)
{
    // b is reachable only through a; releasing a first would destroy b before p takes it.
    int destroyed = 0;
    VhObjectPtr<TrackedNode> p(new TrackedNode(&destroyed), true);
    p->child = VhObjectPtr<TrackedNode>(new TrackedNode(&destroyed), true);
    TrackedNode* b = p->child.Get();
    // b goes to 2 when p takes it, then a's destruction drops child and leaves b at 1.
    p = p->child;
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(p.Get(), b);
    EXPECT_EQ(b->GetRefCount(), 1);
}

TEST(VhObjectPtr, NullDereferenceThrows)
{
    VhObjectPtr<TrackedNode> p;
    // Both operators throw before GetRefCount can run on a null object.
    EXPECT_EQ(VhErrorCodeOf([&] { p->GetRefCount(); }), VhPtrInvalid);
    EXPECT_EQ(VhErrorCodeOf([&] { (*p).GetRefCount(); }), VhPtrInvalid);
    EXPECT_EQ(p.Get(), nullptr);
}

TEST(VhObjectPtr, ComparesHeldObjects)
{
    int destroyed = 0;
    auto* a = new TrackedNode(&destroyed);
    VhObjectPtr<TrackedNode> p(a, true);
    VhObjectPtr<TrackedNode> q(p);
    VhObjectPtr<TrackedNode> none;
    EXPECT_TRUE(p == q);
    EXPECT_TRUE(p == a);
    EXPECT_TRUE(p != nullptr);
    EXPECT_TRUE(none == nullptr);
    EXPECT_FALSE(p == none);
}

TEST(VhObjectPtr, DestroyingOverReleasedObjectLogsInsteadOfThrowing)
{
    OverReleased object;
    // Clears the last error first, so the code read at the end must come from the block below.
    VhError::GetLastError().Set(0, nullptr, nullptr, 0);
    {
        // p takes over a reference without a Retain. On destruction it finds the count at 0,
        // leaves Release alone and records the error, since an exception leaving a destructor
        // would by default end the program.
        VhObjectPtr<OverReleased> p(&object, true);
    }
    EXPECT_EQ(object.releases, 0);
    EXPECT_EQ(VhError::GetLastError().GetCode(), VhPtrInvalid);
    EXPECT_STREQ(VhError::GetLastError().GetText(), "PtrInvalid");
}
