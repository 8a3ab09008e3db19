/*
 * Keeps an XML tree in a tinyxml2 document: text enters through Parse, is built up or searched as
 * elements, and leaves through ToString. LoadFile and SaveFile put a file read or write around
 * those two. Searches without a node start at m_Current, so GetRootElement has to run first, and
 * again after a load, a parse or an assignment, which reset it. The tree owns its linked elements,
 * so pointers handed out earlier end when the document is cleared, parsed again or assigned to.
 */
#include "VhXMLDocument.h"

#include "VhFile.h"
#include "VhFileSpec.h"
#include "VhIT8Writer.h"

using tinyxml2::XMLElement;
using tinyxml2::XMLNode;

VhXMLDocument::VhXMLDocument() = default;

VhXMLDocument::VhXMLDocument(const VhXMLDocument& other) : m_RootName(other.m_RootName)
{
    other.m_Document.DeepCopy(&m_Document);
}

VhXMLDocument& VhXMLDocument::operator=(const VhXMLDocument& other)
{
    // Leaving early also keeps the current element, which the reset below would drop.
    if (this == &other) return *this;
    m_RootName = other.m_RootName;
    // Reset because DeepCopy first clears this document, and with it the element pointed to.
    m_Current = nullptr;
    other.m_Document.DeepCopy(&m_Document);
    return *this;
}

VhXMLDocument::~VhXMLDocument() = default;

tinyxml2::XMLDeclaration* VhXMLDocument::AddDeclaration(const VhString& version,
                                                        const VhString& encoding,
                                                        const VhString& standalone)
{
    // Version 1.0, encoding UTF-8 and an empty standalone give: xml version="1.0"
    // encoding="UTF-8". tinyxml2 adds the enclosing marks when it prints.
    VhString text = "xml version=\"" + version + "\"";
    if (!encoding.IsEmpty()) text += " encoding=\"" + encoding + "\"";
    if (!standalone.IsEmpty()) text += " standalone=\"" + standalone + "\"";
    tinyxml2::XMLDeclaration* declaration = m_Document.NewDeclaration(text.CStr());
    // Appended at the end, so the declaration must be added before CreateRoot to stand first.
    m_Document.InsertEndChild(declaration);
    return declaration;
}

XMLElement* VhXMLDocument::CreateRoot(const VhString& name)
{
    // Loading and parsing leave this name as it is; it changes only here and when a document is
    // copied.
    m_RootName = name;
    XMLElement* root = m_Document.NewElement(name.CStr());
    m_Document.InsertEndChild(root);
    return root;
}

XMLElement* VhXMLDocument::AddElement(const VhString& name, XMLElement* parent)
{
    XMLElement* element = m_Document.NewElement(name.CStr());
    if (parent) parent->InsertEndChild(element);
    return element;
}

XMLElement* VhXMLDocument::AddTextElement(const VhString& name, const VhString& text,
                                          XMLElement* parent)
{
    XMLElement* element = AddElement(name, parent);
    element->InsertEndChild(m_Document.NewText(text.CStr()));
    return element;
}

void VhXMLDocument::SetAttribute(const VhString& name, const VhString& value, XMLElement* element)
{
    if (element) element->SetAttribute(name.CStr(), value.CStr());
}

void VhXMLDocument::LoadFile(const VhString& path)
{
    // A file that cannot be read leaves no earlier document behind.
    m_Current = nullptr;
    m_Document.Clear();
    // Read through our own file layer: tinyxml2's fopen would not know our UTF-8 path rules.
    Parse(VhReadWholeFile(VhFileSpec(path)));
}

void VhXMLDocument::SaveFile(const VhString& path)
{
    VhWriteChartFile(VhFileSpec(path), ToString());
}

void VhXMLDocument::Parse(const VhString& text)
{
    m_Current = nullptr;
    // The engine's texts are UTF-8; a document in another single-byte encoding is taken as
    // ISO 8859-1 so that its names survive.
    const VhString utf8 = text.CountUTF8Errors() > 0 ? text.Latin1ToUTF8() : text;
    // Clear also resets tinyxml2's error state, so after a failed parse the sign left to callers
    // is a null GetRootElement.
    if (m_Document.Parse(utf8.CStr(), size_t(utf8.Length())) != tinyxml2::XML_SUCCESS)
        m_Document.Clear();
}

XMLElement* VhXMLDocument::GetRootElement()
{
    // Skips declarations, comments and other nodes that may precede the root element.
    XMLNode* first = m_Document.FirstChild();
    while (first && !first->ToElement())
        first = first->NextSibling();
    m_Current = first ? first->ToElement() : nullptr;
    return m_Current;
}

XMLElement* VhXMLDocument::FindElement(XMLNode* node, const VhString& name, bool next)
{
    // With next set the name is not compared: the following sibling element is returned whatever
    // it is called.
    if (node) return next ? node->NextSiblingElement() : node->FirstChildElement(name.CStr());
    return m_Current ? m_Current->FirstChildElement(name.CStr()) : nullptr;
}

XMLElement* VhXMLDocument::FirstChildElement(XMLNode* node)
{
    return node ? node->FirstChildElement() : nullptr;
}

VhString VhXMLDocument::GetAttribute(const XMLElement* element, const VhString& name)
{
    const char* value = element ? element->Attribute(name.CStr()) : nullptr;
    return VhString(value ? value : "");
}

VhString VhXMLDocument::ToString() const
{
    tinyxml2::XMLPrinter printer;
    m_Document.Print(&printer);
    return VhString(printer.CStr());
}

int32_t VhXMLDocument::ListChildElements(const VhString& name, VhRefArray<XMLElement*>& out)
{
    // Emptied here too, because the return of 0 below never reaches ListSiblingElements.
    out.RemoveAll();
    XMLElement* child = m_Current ? m_Current->FirstChildElement(name.CStr()) : nullptr;
    XMLNode* first = child ? child->FirstChild() : nullptr;
    return first ? ListSiblingElements(first->ToElement(), out) : 0;
}

int32_t VhXMLDocument::ListSiblingElements(XMLElement* element, VhRefArray<XMLElement*>& out)
{
    out.RemoveAll();
    // Siblings are taken whatever their names: starting at the first of item, item, note gives
    // three.
    for (; element; element = element->NextSiblingElement())
        out.Append(element);
    return out.GetCount();
}
