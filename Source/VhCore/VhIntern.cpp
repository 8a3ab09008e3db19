/*
 * Keeps shared copies of names in two binary trees, one permanent and one releasable, behind a
 * single mutex. The interning functions lead to VhInternCString, which looks in both trees before
 * it inserts, so equal names yield the same pointer while their node lives. That pointer leads
 * into the node's own key.
 */
#include "VhIntern.h"

#include "VhHash.h"
#include "VhMutex.h"
#include "VhRandom.h"

#include <vector>

VhStringAndCode::VhStringAndCode(const VhString& name) : text(name)
{
    int32_t hash = VhHashString(text);
    for (int i = 0; i < 6; ++i)
        hash = VhMinStdNext(hash);
    // The trees are ordered by this code first and are never rebalanced, so names that arrive in
    // alphabetical order need not form one long chain.
    code = hash;
}

bool operator<(const VhStringAndCode& left, const VhStringAndCode& right)
{
    if (left.code != right.code) return left.code < right.code;
    // Names with equal codes are ordered by text, so a hash collision does not merge them.
    return left.text < right.text;
}

bool operator==(const VhStringAndCode& left, const VhStringAndCode& right)
{
    return left.code == right.code && left.text == right.text;
}

VhTree<VhStringAndCode>::~VhTree()
{
    // A list replaces recursion, so a deep tree cannot exhaust the stack. Each node loses its
    // links before Release, and its own destructor then finds no children.
    std::vector<VhTree*> pending;
    if (m_Left) pending.push_back(m_Left);
    if (m_Right) pending.push_back(m_Right);
    m_Left = m_Right = nullptr;
    while (!pending.empty())
    {
        VhTree* node = pending.back();
        pending.pop_back();
        if (node->m_Left) pending.push_back(node->m_Left);
        if (node->m_Right) pending.push_back(node->m_Right);
        node->m_Left = node->m_Right = nullptr;
        node->Release();
    }
}

VhTree<VhStringAndCode>* VhTree<VhStringAndCode>::Find(VhTree* root, const VhStringAndCode& key)
{
    for (VhTree* node = root; node;)
    {
        if (key == node->m_Key) return node;
        node = key < node->m_Key ? node->m_Left : node->m_Right;
    }
    return nullptr;
}

VhTree<VhStringAndCode>* VhTree<VhStringAndCode>::Insert(VhTree*& root, const VhStringAndCode& key)
{
    // This points at the link to be filled, so an empty root and a missing child need no separate
    // cases.
    VhTree** link = &root;
    while (*link)
    {
        VhTree* node = *link;
        if (key == node->m_Key) return node;
        link = key < node->m_Key ? &node->m_Left : &node->m_Right;
    }
    // Linked only once it is complete, so a failed allocation leaves the tree unchanged.
    VhTree* node = new VhTree(key);
    *link = node;
    return node;
}

namespace
{
struct NamePool
{
    VhNameTree* permanent = nullptr;
    VhNameTree* releasable = nullptr;
    VhMutex* mutex = VhCreateMutex();
};

// Never destroyed: permanent names stay valid to the very end of the process.
NamePool& Pool()
{
    static NamePool* pool = new NamePool();
    return *pool;
}
} // namespace

const char* VhInternCString(const char* name, bool permanent)
{
    // Built before the lock is taken, which keeps copying and hashing out of the locked stretch.
    // Null counts as the empty name.
    const VhStringAndCode key(VhString(name ? name : ""));
    NamePool& pool = Pool();
    const VhMutexLock lock(pool.mutex);
    VhNameTree* node = VhNameTree::Find(pool.permanent, key);
    if (!node) node = VhNameTree::Find(pool.releasable, key);
    if (!node) node = VhNameTree::Insert(permanent ? pool.permanent : pool.releasable, key);
    return node->GetKey().text.CStr();
}

const char* VhIntern(const char* name, bool permanent)
{
    return VhInternCString(name, permanent);
}

const char* VhInternString(const VhString& name, bool permanent)
{
    return VhInternCString(name.CStr(), permanent);
}

const char* VhFindInterned(const char* name)
{
    const VhStringAndCode key(VhString(name ? name : ""));
    NamePool& pool = Pool();
    const VhMutexLock lock(pool.mutex);
    VhNameTree* node = VhNameTree::Find(pool.permanent, key);
    if (!node) node = VhNameTree::Find(pool.releasable, key);
    return node ? node->GetKey().text.CStr() : nullptr;
}

void VhFreeTemporaryNames()
{
    NamePool& pool = Pool();
    VhNameTree* root = nullptr;
    {
        const VhMutexLock lock(pool.mutex);
        // Only the detaching needs the lock; the nodes are released after it. Pointers to names
        // from this tree must not be used afterwards.
        root = pool.releasable;
        pool.releasable = nullptr;
    }
    if (root) root->Release();
}
