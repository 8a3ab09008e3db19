#pragma once

#include "VhRefArray.h"
#include "VhString.h"

#include <tinyxml2.h>

#include <cstdint>

// A thin value type over a tinyxml2 document: builds, loads, parses, prints and saves it, and
// finds elements from a current element that GetRootElement sets. Load and parse failures leave
// the document without elements; its users report that.
class VhXMLDocument
{
public:
    VhXMLDocument();
    // A deep copy; the copy has no current element until GetRootElement.
    VhXMLDocument(const VhXMLDocument& other);
    VhXMLDocument& operator=(const VhXMLDocument& other);
    ~VhXMLDocument();

    tinyxml2::XMLDeclaration* AddDeclaration(const VhString& version, const VhString& encoding,
                                             const VhString& standalone);
    tinyxml2::XMLElement* CreateRoot(const VhString& name);
    // Without a parent the element is linked nowhere and belongs to the caller.
    tinyxml2::XMLElement* AddElement(const VhString& name, tinyxml2::XMLElement* parent);
    tinyxml2::XMLElement* AddTextElement(const VhString& name, const VhString& text,
                                         tinyxml2::XMLElement* parent);
    void SetAttribute(const VhString& name, const VhString& value, tinyxml2::XMLElement* element);

    // Paths are UTF-8. A text that is not valid UTF-8 is taken as ISO 8859-1. A file that cannot
    // be opened is a VhFileNotOpen error, and the document is left empty.
    void LoadFile(const VhString& path);
    void SaveFile(const VhString& path);
    void Parse(const VhString& text);

    tinyxml2::XMLElement* GetRootElement();
    // With a node: its next sibling element (next) or its first child element named name.
    // Without: the current element's first child element named name.
    tinyxml2::XMLElement* FindElement(tinyxml2::XMLNode* node, const VhString& name, bool next);
    static tinyxml2::XMLElement* FirstChildElement(tinyxml2::XMLNode* node);
    static VhString GetAttribute(const tinyxml2::XMLElement* element, const VhString& name);
    // Four blanks per level, "\n" line ends.
    VhString ToString() const;
    // The child named name of the current element, then its first child node and the sibling
    // elements after it; nothing when that first node is no element.
    int32_t ListChildElements(const VhString& name, VhRefArray<tinyxml2::XMLElement*>& out);
    static int32_t ListSiblingElements(tinyxml2::XMLElement* element,
                                       VhRefArray<tinyxml2::XMLElement*>& out);

    const VhString& GetRootName() const { return m_RootName; }

private:
    VhString m_RootName;
    tinyxml2::XMLElement* m_Current = nullptr;
    tinyxml2::XMLDocument m_Document;
};
