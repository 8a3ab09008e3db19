/*
 * Interns the names of a document: its own tree is asked first, then the process-wide table, and a
 * text found in neither joins the tree, which the destructor releases.
 */
#include "PDFNamePool.h"

PDFNamePool::~PDFNamePool()
{
    if (m_Root) m_Root->Release();
}

const char* PDFNamePool::Intern(const char* name)
{
    // Our own copy first: one text has one pointer within the document.
    if (const char* own = Find(name)) return own;
    if (const char* shared = VhFindInterned(name)) return shared;
    const VhStringAndCode key(VhString(name ? name : ""));
    return VhNameTree::Insert(m_Root, key)->GetKey().text.CStr();
}

const char* PDFNamePool::Find(const char* name) const
{
    if (!m_Root) return nullptr;
    const VhNameTree* node = VhNameTree::Find(m_Root, VhStringAndCode(VhString(name ? name : "")));
    return node ? node->GetKey().text.CStr() : nullptr;
}
