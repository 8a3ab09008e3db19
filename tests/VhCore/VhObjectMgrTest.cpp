/*
 * Checks the registry that keeps counted objects under a name and a group. The tests follow
 * ownership through a small class that counts its destructions, next to the reference count. Add
 * with true hands the caller's reference to the registry; with false the registry takes one of its
 * own and the caller keeps his. In searches and removals an empty name or group matches any. The
 * last tests use one registry from several threads and from within a destructor.
 */
#include "VhObjectMgr.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <thread>
#include <vector>

namespace
{
// Adds one to the caller's counter when destroyed, which makes a missing or repeated release
// visible. The counter is borrowed and must outlive the object.
class ObjectMgrCounted : public VhObject
{
public:
    explicit ObjectMgrCounted(int* destroyed) : m_Destroyed(destroyed) {}
    ~ObjectMgrCounted() override { ++*m_Destroyed; }
    void* CastTo(const char* name) override
    {
        // Answers to its own name and passes others to the base class; FindAs depends on this to
        // accept or refuse an object.
        return VhStrEqual(name, "Counted") ? this : VhObject::CastTo(name);
    }
    const char* ClassName() const override { return "Counted"; }

private:
    int* m_Destroyed;
};

TEST(VhObjectMgr, SameNameAndGroupReplacesAndReleasesTheFirstOnce)
{
    int destroyed = 0;
    VhObjectMgr mgr;
    auto* first = new ObjectMgrCounted(&destroyed);
    auto* second = new ObjectMgrCounted(&destroyed);
    mgr.Add("a", "g", first, true);
    // The same name and group replace the first entry. Its only reference was the registry's, so
    // the first object dies here, while second ends up with two references.
    mgr.Add("a", "g", second, false);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(mgr.GetCount(), 1);
    EXPECT_EQ(mgr.Find("a", "g"), second);
    EXPECT_EQ(second->GetRefCount(), 2);
    // A null object means all entries: the registry's reference goes, and the caller's remains to
    // be released below.
    mgr.RemoveObject(nullptr);
    EXPECT_EQ(second->GetRefCount(), 1);
    second->Release();
    EXPECT_EQ(destroyed, 2);
}

TEST(VhObjectMgr, NameInTwoGroupsGivesTwoEntriesAndTheNewestWins)
{
    int destroyed = 0;
    VhObjectMgr mgr;
    auto* one = new ObjectMgrCounted(&destroyed);
    auto* two = new ObjectMgrCounted(&destroyed);
    mgr.Add("n", "g1", one, true);
    mgr.Add("n", "g2", two, true);
    EXPECT_EQ(mgr.GetCount(), 2);
    // With the group left open both entries match, and the one added last is returned.
    EXPECT_EQ(mgr.Find("n", ""), two);
    EXPECT_EQ(mgr.Find("n", "g1"), one);
    EXPECT_EQ(mgr.Find("n", "g3"), nullptr);
    EXPECT_EQ(mgr.Count("n", "", nullptr), 2);
    EXPECT_EQ(mgr.Count("", "g1", nullptr), 1);
    // Indexes start at 0 in the order of adding, and an object that is not registered gives -1.
    EXPECT_EQ(mgr.IndexOf(two), 1);
    mgr.RemoveMatching("n", "g2", nullptr);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(mgr.IndexOf(two), -1);
    mgr.RemoveByName("n");
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(mgr.GetCount(), 0);
}

TEST(VhObjectMgr, EmptyNameUsesAddressAndClassAndReplacesOnSecondAdd)
{
    int destroyed = 0;
    VhObjectMgr mgr;
    auto* object = new ObjectMgrCounted(&destroyed);
    mgr.Add("", "", object, true);
    // The derived name is the same as before, so the object replaces itself. The new reference
    // must be taken before the old one is released; the other way round the count would reach 0
    // and destroy the object while it is being added.
    mgr.Add("", "", object, false);
    EXPECT_EQ(mgr.GetCount(), 1);
    EXPECT_EQ(object->GetRefCount(), 1);
    VhString name, group;
    mgr.GetEntry(0, name, group);
    // The name made up for an unnamed object is its address as a decimal number, an underscore and
    // its class name.
    EXPECT_EQ(name, VhString::Format("%" PRIdPTR "_Counted", reinterpret_cast<intptr_t>(object)));
    EXPECT_TRUE(group.IsEmpty());
    mgr.RemoveObject(object);
    EXPECT_EQ(destroyed, 1);
}

TEST(VhObjectMgr, FindAsAnswersOnlyTheClassTheObjectKnows)
{
    int destroyed = 0;
    VhObjectMgr mgr;
    auto* object = new ObjectMgrCounted(&destroyed);
    mgr.Add("x", "", object, true);
    EXPECT_EQ(mgr.FindAs("x", "Counted"), object);
    // A null class name skips the class check.
    EXPECT_EQ(mgr.FindAs("x", nullptr), object);
    EXPECT_EQ(mgr.FindAs("x", "VhFontMetric"), nullptr);
    EXPECT_EQ(mgr.FindAs("y", "Counted"), nullptr);
    mgr.RemoveObject(nullptr);
}

TEST(VhObjectMgr, NullObjectIsIgnoredAndBadIndexIsAnIndexError)
{
    VhObjectMgr mgr;
    mgr.Add("x", "", nullptr, false);
    EXPECT_EQ(mgr.GetCount(), 0);
    VhString name, group;
    // In an empty registry even index 0 is out of range. The name and group are only outputs here,
    // and the call must throw.
    EXPECT_EQ(VhErrorCodeOf([&] { mgr.GetEntry(0, name, group); }), VhIndexError);
    EXPECT_EQ(VhErrorCodeOf([&] { mgr.GetEntry(-1, name, group); }), VhIndexError);
}

TEST(VhObjectMgr, InstanceIsOneObject)
{
    EXPECT_EQ(VhObjectMgr::Instance(), VhObjectMgr::Instance());
}
// Threads register, find and remove their own objects at once; every object is released exactly
// once at the end.
TEST(VhObjectMgr, ThreadsShareTheRegistry)
{
    VhObjectMgr mgr;
    const int threads = 4, perThread = 200;
    std::vector<int> destroyed(threads, 0);
    std::vector<int> found(threads, 0);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back(
            [&, t]
            {
                const VhString group = VhString::Format("g%d", t);
                // All threads use the same names and differ only in the group, so a search that
                // ignored the group could return another thread's object.
                for (int i = 0; i < perThread; ++i)
                    mgr.Add(VhString::Format("o%d", i), group, new ObjectMgrCounted(&destroyed[t]),
                            true);
                for (int i = 0; i < perThread; ++i)
                    if (mgr.Find(VhString::Format("o%d", i), group)) ++found[t];
                // The empty name removes the whole group. It runs on the thread that owns
                // destroyed[t], so a plain int is enough for the count.
                mgr.RemoveMatching("", group, nullptr);
            });
    for (std::thread& worker : workers)
        worker.join();
    EXPECT_EQ(mgr.GetCount(), 0);
    for (int t = 0; t < threads; ++t)
    {
        EXPECT_EQ(found[t], perThread);
        EXPECT_EQ(destroyed[t], perThread);
    }
}

// A destructor that reaches the registry while an entry is removed does not wait for itself.
TEST(VhObjectMgr, ReleaseMayReachTheRegistry)
{
    class Reaching : public VhObject
    {
    public:
        explicit Reaching(VhObjectMgr& mgr, int32_t& seen) : m_Mgr(mgr), m_Seen(seen) {}
        // Calls back into the registry in the middle of a removal and records how many entries it
        // then sees.
        ~Reaching() override { m_Seen = m_Mgr.GetCount(); }

    private:
        VhObjectMgr& m_Mgr;
        int32_t& m_Seen;
    };
    VhObjectMgr mgr;
    // -1 is no possible count, so it would show that the destructor never ran.
    int32_t seen = -1;
    int destroyed = 0;
    mgr.Add("a", "", new Reaching(mgr, seen), true);
    mgr.Add("b", "", new ObjectMgrCounted(&destroyed), true);
    mgr.RemoveByName("a");
    // 1 and not 2: the entry has left the list before its object is released, so the destructor
    // sees only "b".
    EXPECT_EQ(seen, 1);
    mgr.RemoveObject(nullptr);
    EXPECT_EQ(destroyed, 1);
}
} // namespace
