#pragma once

#include "VhObject.h"
#include "VhString.h"

#include <cstdint>

// Key of the interned-name trees: the text and a hash code scrambled so that the unbalanced trees
// stay shallow.
struct VhStringAndCode
{
    VhStringAndCode() = default;
    explicit VhStringAndCode(const VhString& text);

    VhString text;
    int32_t code = 0;
};

// By code first, then by text.
bool operator<(const VhStringAndCode& left, const VhStringAndCode& right);
bool operator==(const VhStringAndCode& left, const VhStringAndCode& right);

template <class K> class VhTree;

// A node of an unbalanced binary search tree; it owns its two children.
template <> class VhTree<VhStringAndCode> : public VhObject
{
public:
    explicit VhTree(const VhStringAndCode& key) : m_Key(key) {}
    // Destroys the whole subtree without recursing, so a degenerate tree cannot exhaust the stack.
    ~VhTree() override;
    VhTree(const VhTree&) = delete;
    VhTree& operator=(const VhTree&) = delete;

    const VhStringAndCode& GetKey() const { return m_Key; }
    VhTree* GetLeft() const { return m_Left; }
    VhTree* GetRight() const { return m_Right; }

    // The node equal to the key, or null.
    static VhTree* Find(VhTree* root, const VhStringAndCode& key);
    // The node equal to the key; else a new node linked where the descent ended. A null root is
    // replaced by the new node.
    static VhTree* Insert(VhTree*& root, const VhStringAndCode& key);

private:
    VhTree* m_Left = nullptr;
    VhTree* m_Right = nullptr;
    VhStringAndCode m_Key;
};

using VhNameTree = VhTree<VhStringAndCode>;

// One stable copy of each distinct name, shared by every caller from any thread; null counts as
// the empty name. Permanent names live until the process ends, the others until
// VhFreeTemporaryNames. A name already interned keeps its tree whatever the flag says now.
const char* VhInternCString(const char* name, bool permanent);
const char* VhIntern(const char* name, bool permanent);
const char* VhInternString(const VhString& name, bool permanent);
// The interned copy of the name, permanent or not, or null when nobody has interned it.
const char* VhFindInterned(const char* name);
// Frees the releasable names; their pointers become invalid.
void VhFreeTemporaryNames();
