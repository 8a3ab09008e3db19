#pragma once

#include "VhDataBase.h"
#include "VhDateTime.h"
#include "VhFileSpec.h"
#include "VhMatrix.h"
#include "VhObject.h"
#include "VhRefArray.h"
#include "VhString.h"
#include "VhVector.h"
#include "VhXMLDocument.h"

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

// CxF3 colour-exchange files. The reader keeps every colour value of a file with the description
// of its colour specification; a selection then builds the data blocks of one specification. The
// writer prints a chart's blocks and keywords as one document. Both keep their data in the
// chart's keyword layout under ".CxF".

extern const char* const VhCxFCoreNamespace;
extern const char* const VhCxFSchemaInstanceNamespace;
extern const char* const VhCxFOwnNamespace;
// The source the CxF3 classes name in their errors.
constexpr const char* VhCxFErrorSource = "VhCxF";

// One colour value of an Object, with the description of the measuring condition it refers to.
struct VhCxFColorValue
{
    VhVector values;
    std::vector<std::pair<VhString, VhString>> attributes;
    VhString elementName;
    VhString description;
};

struct VhCxFObject
{
    std::vector<VhCxFColorValue> colorValues;
    std::vector<VhCxFColorValue> deviceValues;
    std::vector<std::pair<VhString, VhString>> attributes;
    VhString creationDate;
};

class VhCxFReader : public VhObject
{
public:
    VhCxFReader();
    VhCxFReader(const VhFileSpec& spec, bool throwOnInvalid);
    VhCxFReader(const VhCxFReader& other);
    VhCxFReader& operator=(const VhCxFReader& other);
    ~VhCxFReader() override;

    void Reset();
    // A file that is no CxF3 document, or one of another version, reads nothing: false from the
    // check, or VhFormatErr when throwOnInvalid is set.
    void ReadFile(const VhFileSpec& spec, bool throwOnInvalid);
    // Parsed here, so that errors name the text's lines; a copied document has lost them.
    void ReadText(const VhString& text, bool throwOnInvalid);
    void ReadDocument(const VhXMLDocument& document, bool throwOnInvalid);
    bool CheckDocument(bool throwOnInvalid);

    bool HasObjects() const { return !m_Objects.empty(); }
    bool HasColorSpecs() const { return !m_Descriptions.empty(); }
    int32_t GetColorSpecCount() const { return int32_t(m_Descriptions.size()); }
    VhString GetColorSpecDescription(int32_t i) const;
    // The choices as data-base text: one block under the file name, or the key "0" holding the
    // list's text when the document came from memory. Empty without Objects.
    VhString GetColorSpecList() const;
    // Builds the blocks and keywords of one description; the previous selection's names, ids and
    // Object entries go first. An unknown description is VhArgErr and changes nothing.
    void SelectColorSpec(const VhString& description);
    // Spectral or CIE block first, then the other CIE forms of the same patches, then the device
    // block; each only when it has columns.
    VhRefArray<VhMatrix> GetMatrices() const { return m_Matrices; }
    VhDataBase* GetInfo() { return &m_Keywords; }
    const VhDataBase& GetKeywords() const { return m_Keywords; }

    const std::vector<VhCxFObject>& GetObjects() const { return m_Objects; }
    const VhXMLDocument& GetDocument() const { return m_Document; }
    const VhFileSpec& GetFileSpec() const { return m_FileSpec; }

    // The values of one colour-value element; type comes in from the element name and changes
    // for n-colour values.
    VhVector ReadColorValue(const tinyxml2::XMLElement* element, VhColorType& type);
    // The element and its following siblings in the generic tree form.
    static void ElementsToDataBase(const tinyxml2::XMLElement* first, VhDataBase* dataBase);

private:
    using Keywords = std::vector<std::pair<VhString, VhString>>;
    struct TypeCount
    {
        VhColorType type;
        int32_t count;
    };
    using TypeCounts = std::vector<TypeCount>;

    void ReadAll();
    void ReadFileInformation();
    void ReadColorSpecifications();
    void ReadObjects();
    void ReadCustomResources();
    void ReadSpotInk(const tinyxml2::XMLElement* element);
    tinyxml2::XMLElement* Child(const tinyxml2::XMLElement* parent, const char* name) const;
    TypeCounts& CountsOf(const VhString& description);
    VhString& SpecificationOf(const VhString& id);
    VhString ForSpectralValues(const VhString& id, const VhString& description);
    void AppendOtherCIEBlocks(const VhString& description, VhColorType first,
                              const std::vector<const VhCxFObject*>& objects);
    void BuildCurrentSpec(const VhString& description);

    VhXMLDocument m_Document;
    VhString m_Prefix;
    VhFileSpec m_FileSpec;
    std::vector<VhCxFObject> m_Objects;
    VhDataBase m_Keywords;
    VhRefArray<VhMatrix> m_Matrices;
    std::vector<std::pair<VhString, TypeCounts>> m_TypeCounts;
    std::vector<std::pair<VhString, VhString>> m_Specifications;
    // The measuring-condition keywords each specification set, by Id in file order.
    std::vector<std::pair<VhString, Keywords>> m_Conditions;
    std::vector<VhString> m_Descriptions;
};

class VhCxFWriter : public VhObject
{
public:
    // Works on copies: writing never changes the chart.
    VhCxFWriter(const VhRefArray<VhMatrix>& blocks, const VhDataBase& keywords);
    // The colour specification points into the writer's own keywords.
    VhCxFWriter(const VhCxFWriter&) = delete;
    VhCxFWriter& operator=(const VhCxFWriter&) = delete;
    ~VhCxFWriter() override;

    // Through the safe save: a failed write is VhFileWriteFailed and leaves an older file whole.
    void WriteFile(const VhFileSpec& spec);
    VhXMLDocument GetDocument();
    // The colour specification the document describes (".CxF/ColorSpec/Current").
    const VhDataBase* GetColorSpec() const { return m_ColorSpec; }
    const VhRefArray<VhMatrix>& GetBlocks() const { return m_Blocks; }

    // Where the current time and the running program's name come from; each returns the one
    // it replaces.
    static std::function<VhDateTime()> SetClock(std::function<VhDateTime()> clock);
    static std::function<VhString()> SetProgramName(std::function<VhString()> name);

    // Writes a block of the generic tree form back under parent.
    void DataBaseToElements(const VhDataBase* dataBase, tinyxml2::XMLElement* parent);

private:
    void OrderDataBlocks();
    void BuildColorSpec();
    void BuildDocument();
    void WriteFileInformation(tinyxml2::XMLElement* root);
    void WriteObjects(tinyxml2::XMLElement* resources);
    void WriteColorValue(tinyxml2::XMLElement* object, const VhMatrix& block, int32_t column);
    void WriteColorSpecifications(tinyxml2::XMLElement* resources);
    void WriteCustomResources(tinyxml2::XMLElement* root);
    VhString Now() const;
    VhString ChannelName(VhColorType type, int32_t channel) const;

    VhXMLDocument m_Document;
    VhRefArray<VhMatrix> m_Blocks;
    VhDataBase m_Keywords;
    VhDataBase* m_ColorSpec = nullptr;
    VhString m_Now;
    bool m_Built = false;
};

// Element name (without prefix) of a colour value of type in a chart with these keywords.
VhString VhCxFColorElementName(VhColorType type, const VhDataBase* keywords);
// One attribute per entry; nothing when either is null.
void VhCxFSetAttributesFromDataBase(const VhDataBase* dataBase, tinyxml2::XMLElement* element);
