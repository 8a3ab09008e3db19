#include "VhObjectPtr.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{
class Tracked : public VhObject
{
public:
    explicit Tracked(int* destroyed = nullptr) : m_Destroyed(destroyed) {}
    ~Tracked() override
    {
        if (m_Destroyed) ++*m_Destroyed;
    }

    VhObjectPtr<Tracked> child;

private:
    int* m_Destroyed;
};

// Reports a count of 0 while alive, as an object released once too often would.
class OverReleased : public VhObject
{
public:
    int32_t GetRefCount() const override { return 0; }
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
        std::function<void(Tracked*, Tracked*)> action;
        int32_t countA;
        int32_t countB;
    };
    const Row rows[] = {
        {"retain on construction",
         [](Tracked* a, Tracked*)
         {
             VhObjectPtr<Tracked> p(a);
             EXPECT_EQ(a->GetRefCount(), 2);
         },
         1, 1},
        {"attach takes over the reference",
         [](Tracked* a, Tracked*)
         {
             a->Retain();
             VhObjectPtr<Tracked> p(a, true);
             EXPECT_EQ(a->GetRefCount(), 2);
         },
         1, 1},
        {"copy retains, both release",
         [](Tracked* a, Tracked*)
         {
             VhObjectPtr<Tracked> p(a);
             VhObjectPtr<Tracked> q(p);
             EXPECT_EQ(a->GetRefCount(), 3);
         },
         1, 1},
        {"assignment moves the reference",
         [](Tracked* a, Tracked* b)
         {
             VhObjectPtr<Tracked> p(a);
             VhObjectPtr<Tracked> q(b);
             p = q;
             EXPECT_EQ(a->GetRefCount(), 1);
             EXPECT_EQ(b->GetRefCount(), 3);
         },
         1, 1},
        {"self-assignment changes nothing",
         [](Tracked* a, Tracked*)
         {
             VhObjectPtr<Tracked> p(a);
             VhObjectPtr<Tracked>& alias = p;
             p = alias;
             EXPECT_EQ(a->GetRefCount(), 2);
         },
         1, 1},
        {"same object assigned changes nothing",
         [](Tracked* a, Tracked*)
         {
             VhObjectPtr<Tracked> p(a);
             VhObjectPtr<Tracked> q(a);
             p = q;
             EXPECT_EQ(a->GetRefCount(), 3);
         },
         1, 1},
        {"null assigned releases",
         [](Tracked* a, Tracked*)
         {
             VhObjectPtr<Tracked> p(a);
             p = VhObjectPtr<Tracked>();
             EXPECT_EQ(a->GetRefCount(), 1);
             EXPECT_EQ(p, nullptr);
         },
         1, 1},
        {"object kept by a member",
         [](Tracked* a, Tracked* b) { a->child = VhObjectPtr<Tracked>(b); }, 1, 2},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        int destroyed = 0;
        auto* a = new Tracked(&destroyed);
        auto* b = new Tracked(&destroyed);
        row.action(a, b);
        EXPECT_EQ(a->GetRefCount(), row.countA);
        EXPECT_EQ(b->GetRefCount(), row.countB);
        EXPECT_EQ(destroyed, 0);
        a->Release();
        b->Release();
        EXPECT_EQ(destroyed, 2);
    }
}

TEST(VhObjectPtr, LastHolderDestroys)
{
    int destroyed = 0;
    {
        VhObjectPtr<Tracked> p(new Tracked(&destroyed), true);
        VhObjectPtr<Tracked> q(p);
        EXPECT_EQ(p->GetRefCount(), 2);
    }
    EXPECT_EQ(destroyed, 1);
}

TEST(VhObjectPtr, AssignmentRetainsBeforeReleasing)
{
    // b is reachable only through a; releasing a first would destroy b before p takes it.
    int destroyed = 0;
    VhObjectPtr<Tracked> p(new Tracked(&destroyed), true);
    p->child = VhObjectPtr<Tracked>(new Tracked(&destroyed), true);
    Tracked* b = p->child.Get();
    p = p->child;
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(p.Get(), b);
    EXPECT_EQ(b->GetRefCount(), 1);
}

TEST(VhObjectPtr, NullDereferenceThrows)
{
    VhObjectPtr<Tracked> p;
    EXPECT_EQ(VhErrorCodeOf([&] { p->GetRefCount(); }), VhPtrInvalid);
    EXPECT_EQ(VhErrorCodeOf([&] { (*p).GetRefCount(); }), VhPtrInvalid);
    EXPECT_EQ(p.Get(), nullptr);
}

TEST(VhObjectPtr, ComparesHeldObjects)
{
    int destroyed = 0;
    auto* a = new Tracked(&destroyed);
    VhObjectPtr<Tracked> p(a, true);
    VhObjectPtr<Tracked> q(p);
    VhObjectPtr<Tracked> none;
    EXPECT_TRUE(p == q);
    EXPECT_TRUE(p == a);
    EXPECT_TRUE(p != nullptr);
    EXPECT_TRUE(none == nullptr);
    EXPECT_FALSE(p == none);
}

TEST(VhObjectPtr, DestroyingOverReleasedObjectLogsInsteadOfThrowing)
{
    OverReleased object;
    VhError::GetLastError().Set(0, nullptr, nullptr, 0);
    {
        VhObjectPtr<OverReleased> p(&object, true);
    }
    EXPECT_EQ(object.releases, 0);
    EXPECT_EQ(VhError::GetLastError().GetCode(), VhPtrInvalid);
    EXPECT_STREQ(VhError::GetLastError().GetText(), "PtrInvalid");
}
