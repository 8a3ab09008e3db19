/*
 * Builds a CxF document from a chart's matrices and its keyword database, then saves it or hands
 * it out. The constructor puts the blocks in order and prepares the colour specification; the
 * first WriteFile or GetDocument builds the document, and later calls reuse it. Column i of each
 * block goes into Object i, together with the keywords stored under ".CxF/Objects/i/". Each colour
 * value refers by id to the single colour specification written after the Objects. The clock and
 * the program name are functions shared by all writers, and can be replaced.
 */
#include "VhColorChart.h"
#include "VhCxF.h"

#include "VhColors.h"
#include "VhDensity.h"
#include "VhError.h"
#include "VhSystem.h"

#include <utility>

using tinyxml2::XMLElement;

namespace
{
// Returned by reference, so that SetClock can exchange the function itself. The static is set up
// on first use, and a replacement holds for every document built afterwards.
std::function<VhDateTime()>& Clock()
{
    static std::function<VhDateTime()> clock = [] { return VhDateTime::Now(); };
    return clock;
}

std::function<VhString()>& ProgramName()
{
    static std::function<VhString()> name = []
    { return VhSystem::GetApplicationFile().GetBaseName(); };
    return name;
}

// Being noreturn, it lets callers go on using the pointer after their null check. The line is
// passed in so that the error names the caller's place.
[[noreturn]] void NotCreated(const VhString& name, int32_t line)
{
    throw VhError(VhMemFullErr, ("Could not create XML element \"" + name + "\"").CStr(),
                  VhCxFErrorSource, line);
}

[[noreturn]] void Missing(const char* text, int32_t line)
{
    throw VhError(VhUnexpectedErr, text, VhCxFErrorSource, line);
}

// One decimal for all values except spectra: 49.96 becomes "50.0".
VhString Number(double value)
{
    return VhString::Format("%.1f", value);
}

// A key holding a value: an entry without value only names a block.
VhString Value(const VhDataBase& keywords, const VhString& key)
{
    // A missing key and an empty value look alike here, and callers test both with IsEmpty.
    return keywords.GetString(key, "");
}

// The chart's descriptive keywords (PRINT_CONDITIONS, DESCRIPTOR, INSTRUMENTATION ...) have no
// element of their own and travel as file-information tags; those the file writes elsewhere (the
// creator, dates and description, the measuring conditions of the colour specification) and
// blocks of keys do not.
bool IsTagKeyword(const VhDataBase& keywords, const VhString& name)
{
    const int32_t at = keywords.FindKey(name);
    // Left out are names not in the database, names that hold a block, and names without a value.
    if (at < 0 || keywords.GetSubDataBaseAt(at) || keywords.GetValueAt(at).IsEmpty()) return false;
    // Numbers 7, 8 and 9 are the keywords WriteFileInformation writes as creation date, creator
    // and description; as tags they would appear twice.
    for (const int32_t id : {7, 8, 9, 10, 11, 12, 13, 15})
        if (name == VhGetChartKeywordName(id)) return false;
    return true;
}

// Writes one level only, in the order of the database. A null block writes nothing, which lets
// callers pass an optional block unchecked.
void TextElements(VhXMLDocument& document, const VhDataBase* block, XMLElement* parent)
{
    for (int32_t i = 0; block && i < block->GetCount(); ++i)
        document.AddTextElement("cc:" + block->GetKeyAt(i), block->GetValueAt(i), parent);
}
} // namespace

// The name comes without the "cc:" prefix, and WriteColorValue also uses it to choose the form of
// the value. Types with a fixed element come from the table; for the others the channel names or
// the CIE test decide. The keywords may be null, in which case an N-colour type becomes
// ColorCustom.
VhString VhCxFColorElementName(VhColorType type, const VhDataBase* keywords)
{
    struct Row
    {
        VhColorType type;
        const char* name;
    };
    static const Row rows[] = {
        {VhColorTypeRefl, "ReflectanceSpectrum"},
        {VhColorTypeEmis, "EmissiveSpectrum"},
        {VhColorTypeTran, "TransmittanceSpectrum"},
        {VhColorTypeLab, "ColorCIELab"},
        {VhColorTypeLCh, "ColorCIELCh"},
        {VhColorTypeLuv, "ColorCIELuv"},
        {VhColorTypeXYZ, "ColorCIEXYZ"},
        {VhColorTypeRGB, "ColorRGB"},
        {VhColorTypeCMYK, "ColorCMYK"},
    };
    for (const Row& row : rows)
        if (row.type == type) return row.name;
    if (VhIsNColorType(type))
    {
        static const char* const process[] = {"Cyan", "Magenta", "Yellow", "Black"};
        // The first four channels must be the process colours in exactly this order. ChannelInfo
        // holds a list separated by commas whose first part is the name. If ChannelInfo0 begins
        // with Magenta, the result is ColorCustom, even when Cyan follows in ChannelInfo1.
        for (int32_t k = 0; k < 4; ++k)
        {
            const VhString info =
                keywords ? keywords->GetString(VhString::Format("ChannelInfo%d", k), "") : "";
            if (info.GetToken(0, true, ",") != process[k]) return "ColorCustom";
        }
        return "ColorCMYKPlusN";
    }
    return VhIsCIEColorType(type) ? "CustomColorSpace" : "ColorCustom";
}

void VhCxFSetAttributesFromDataBase(const VhDataBase* dataBase, XMLElement* element)
{
    // Either pointer may be null, so the result of a lookup can be passed on directly. An
    // attribute the element already has under the same name is overwritten.
    if (!dataBase || !element) return;
    for (int32_t i = 0; i < dataBase->GetCount(); ++i)
        element->SetAttribute(dataBase->GetKeyAt(i).CStr(), dataBase->GetValueAt(i).CStr());
}

VhCxFWriter::VhCxFWriter(const VhRefArray<VhMatrix>& blocks, const VhDataBase& keywords)
    : m_Blocks(blocks), m_Keywords(keywords)
{
    OrderDataBlocks();
    BuildColorSpec();
}

VhCxFWriter::~VhCxFWriter() = default;

// Returns the previous clock so that a caller can put it back later. An empty function must not be
// set: calling it in BuildDocument would throw std::bad_function_call.
std::function<VhDateTime()> VhCxFWriter::SetClock(std::function<VhDateTime()> clock)
{
    return std::exchange(Clock(), std::move(clock));
}

// Works like SetClock. The name becomes part of an element name in WriteCustomResources, so it may
// hold only characters XML allows there; a space is not one of them.
std::function<VhString()> VhCxFWriter::SetProgramName(std::function<VhString()> name)
{
    return std::exchange(ProgramName(), std::move(name));
}

// The time BuildDocument fixed, not the current one; it has no meaning before that.
VhString VhCxFWriter::Now() const
{
    return m_Now;
}

// One pass that moves a device block behind the CIE blocks directly following it: RGB, Lab, XYZ
// becomes Lab, RGB, XYZ and then Lab, XYZ, RGB. The order matters because WriteColorValue creates
// the group of each kind when its first block arrives.
void VhCxFWriter::OrderDataBlocks()
{
    for (int32_t k = 0; k + 1 < m_Blocks.GetCount(); ++k)
    {
        if (!VhIsDeviceColorType(m_Blocks.GetAt(k).GetType()) ||
            !VhIsCIEColorType(m_Blocks.GetAt(k + 1).GetType()))
            continue;
        // Held aside because the next line overwrites its place.
        const VhMatrix device = m_Blocks.GetAt(k);
        m_Blocks.At(k) = m_Blocks.GetAt(k + 1);
        m_Blocks.At(k + 1) = device;
    }
}

// The document is built outside the try, so errors in the chart's data keep their own code. Only a
// VhError from saving is turned into VhFileWriteFailed, with its text kept.
void VhCxFWriter::WriteFile(const VhFileSpec& spec)
{
    BuildDocument();
    try
    {
        m_Document.SaveFile(spec.GetPath());
    }
    catch (const VhError& error)
    {
        throw VhError(VhFileWriteFailed, error.GetText(), VhCxFErrorSource, __LINE__);
    }
}

VhXMLDocument VhCxFWriter::GetDocument()
{
    BuildDocument();
    return m_Document;
}

void VhCxFWriter::BuildDocument()
{
    // The content is fixed by the first build, so a document fetched and a file saved from the
    // same writer carry the same dates.
    if (m_Built) return;
    // One time for the whole document, so that its dates agree.
    m_Now = Clock()().ToISO8601("-", ":");
    m_Document.AddDeclaration("1.0", "UTF-8", "");
    XMLElement* root = m_Document.CreateRoot("cc:CxF");
    m_Document.SetAttribute("xmlns:xsi", VhCxFSchemaInstanceNamespace, root);
    m_Document.SetAttribute("xmlns:cc", VhCxFCoreNamespace, root);
    // Elements are appended as they are created, so the order of these calls is the order in the
    // file.
    WriteFileInformation(root);
    XMLElement* resources = m_Document.AddElement("cc:Resources", root);
    WriteObjects(resources);
    WriteColorSpecifications(resources);
    WriteCustomResources(root);
    m_Built = true;
}

void VhCxFWriter::WriteFileInformation(XMLElement* root)
{
    XMLElement* information = m_Document.AddElement("cc:FileInformation", root);
    const VhString created = m_Keywords.GetString(VhGetChartKeywordName(7), "");
    m_Document.AddTextElement(
        "cc:Creator", m_Keywords.GetString(VhGetChartKeywordName(8), "Varnholt GmbH"), information);
    // A creation date that is present but empty counts as missing.
    m_Document.AddTextElement("cc:CreationDate", created.IsEmpty() ? Now() : created, information);
    m_Document.AddTextElement(
        "cc:Description", m_Keywords.GetString(VhGetChartKeywordName(9), "Unkown"), information);
    const auto addTag = [&](const VhString& name, const VhString& value)
    {
        XMLElement* tag = m_Document.AddElement("cc:Tag", information);
        m_Document.SetAttribute("Name", name, tag);
        m_Document.SetAttribute("Value", value, tag);
    };
    // A tag a keyword of the same name stands beside has the keyword's value: the keyword is what
    // the chart holds now.
    const VhDataBase* tags = m_Keywords.GetSubDataBase(".CxF/FileInformation/Tags");
    // Tags read from a file come first and keep their order. If the tag DESCRIPTOR holds "old" and
    // the keyword DESCRIPTOR "new", the tag is written here with "new".
    for (int32_t i = 0; tags && i < tags->GetCount(); ++i)
    {
        const VhString name = tags->GetKeyAt(i);
        addTag(name, IsTagKeyword(m_Keywords, name) ? Value(m_Keywords, name) : tags->GetValueAt(i));
    }
    for (int32_t i = 0; i < m_Keywords.GetCount(); ++i)
    {
        const VhString name = m_Keywords.GetKeyAt(i);
        // Names already written in the loop above are skipped, so a keyword with a tag of its own
        // does not appear a second time.
        if (IsTagKeyword(m_Keywords, name) && !(tags && tags->FindKey(name) >= 0))
            addTag(name, m_Keywords.GetValueAt(i));
    }
}

// There are as many Objects as the widest block has columns, and equal column numbers are taken as
// the same patch. With 24 Lab and 20 RGB columns, the last four Objects hold Lab only.
void VhCxFWriter::WriteObjects(XMLElement* resources)
{
    XMLElement* collection = m_Document.AddElement("cc:ObjectCollection", resources);
    int32_t count = 0;
    for (int32_t b = 0; b < m_Blocks.GetCount(); ++b)
        count = std::max(count, m_Blocks.GetAt(b).GetCols());
    const VhString created = m_Keywords.GetString(VhGetChartKeywordName(7), "");
    for (int32_t i = 0; i < count; ++i)
    {
        XMLElement* object = m_Document.AddElement("cc:Object", collection);
        const VhString base = VhString::Format(".CxF/Objects/%d/", i);
        // Stored attributes are written as they stand, and the sample keywords are then not
        // consulted for this Object.
        if (const VhDataBase* attributes = m_Keywords.GetSubDataBase(base + "Attributes"))
            VhCxFSetAttributesFromDataBase(attributes, object);
        else
        {
            // Without stored attributes, name and id come from the sample keywords. If both are
            // empty, the column number serves, counted from 1: column 0 gets the name "1" and the
            // id "Id_1". If only the name is missing, the id takes its place; if only the id is
            // missing, it is made from the name.
            VhString name = Value(m_Keywords, VhSampleKey(1, i));
            VhString id = Value(m_Keywords, VhSampleKey(0, i));
            if (name.IsEmpty() && id.IsEmpty())
            {
                name = VhString::Format("%d", i + 1);
                id = "Id_" + name;
            }
            else if (name.IsEmpty())
                name = id;
            else if (id.IsEmpty())
                id = name.FilterChars("0123456789", true).IsEmpty() ? "Id_" + name : name;
            m_Document.SetAttribute("ObjectType", "Standard", object);
            m_Document.SetAttribute("Name", name.Unquoted(), object);
            m_Document.SetAttribute("Id", id, object);
        }
        // The Object's own date goes first, then the date of the chart, then the time of the
        // build.
        const VhString date = Value(m_Keywords, base + "CreationDate");
        m_Document.AddTextElement("cc:CreationDate",
                                  !date.IsEmpty()      ? date
                                  : !created.IsEmpty() ? created
                                                       : Now(),
                                  object);
        for (int32_t b = 0; b < m_Blocks.GetCount(); ++b)
        {
            const VhMatrix block = m_Blocks.GetAt(b);
            if (block.GetCols() <= i) continue;
            WriteColorValue(object, block, i);
            // The density status is the one in force while writing, taken from
            // VhGetDensityStatus() and not from the block.
            if (block.GetType() != VhColorTypeDENS) continue;
            XMLElement* tags = m_Document.AddElement("cc:TagCollection", object);
            XMLElement* tag = m_Document.AddElement("cc:Tag", tags);
            m_Document.SetAttribute("Name", "Density Status", tag);
            m_Document.SetAttribute("Value", VhDensityStatusName(VhGetDensityStatus()), tag);
        }
    }
}

// A name given in the ChannelInfo keyword goes before the general one. Only its first part, up to
// the comma, is the name.
VhString VhCxFWriter::ChannelName(VhColorType type, int32_t channel) const
{
    const VhString key = VhString::Format("ChannelInfo%d", channel);
    if (m_Keywords.HasKey(key)) return m_Keywords.GetString(key, "").GetToken(0, true, ",");
    return VhColorChannelName(type, channel, 2);
}

// Adds one column of one block to an Object. The element name decides between four forms: a list
// of numbers for spectra, process and spot colours, labelled values, or one child element per
// channel.
void VhCxFWriter::WriteColorValue(XMLElement* object, const VhMatrix& block, int32_t column)
{
    if (!m_ColorSpec) BuildColorSpec();
    const VhVector values = block.GetColumn(column);
    const VhColorType type = block.GetType();
    // The bare name is used for comparisons and keyword paths, the prefixed one for the element.
    const VhString bare = VhCxFColorElementName(type, &m_Keywords);
    const VhString name = "cc:" + bare;
    const VhString groupName = VhIsCIEColorType(type) ? "cc:ColorValues" : "cc:DeviceColorValues";
    const VhString id = m_ColorSpec->GetString("Id", "");
    // Blocks of the same kind share a group: Lab and XYZ of one Object both go into one
    // cc:ColorValues, while RGB goes into cc:DeviceColorValues.
    XMLElement* group = object->FirstChildElement(groupName.CStr());
    if (!group) group = m_Document.AddElement(groupName, object);
    if (!group) NotCreated(groupName, __LINE__);

    XMLElement* element = nullptr;
    if (type == VhColorTypeRefl || type == VhColorTypeEmis || type == VhColorTypeTran)
    {
        // All values go into one text, separated by spaces and with six decimals: 0.1 and 0.25
        // give "0.100000 0.250000". The single decimal of Number would leave too little of small
        // spectral values.
        VhString text;
        for (int32_t k = 0; k < values.GetSize(); ++k)
            text += (k ? " " : "") + VhString::Format("%f", values.Get(k));
        element = m_Document.AddTextElement(name, text, group);
        const VhString objectBase = VhString::Format(".CxF/Objects/%d/", column);
        // A date read from a file stays with its value.
        VhString date = Value(m_Keywords, objectBase + bare + "/MeasureDate");
        // The element name may be stored with or without its prefix, so both are tried. The first
        // date found is kept, and the time of the build is the last resort.
        for (const VhString& read : {name, bare})
            if (date.IsEmpty())
                date = Value(m_Keywords, objectBase + read + "/Attributes/MeasureDate");
        // The first value must belong to 380. WriteColorSpecifications states the same start and a
        // step of 10, so the third value stands for 400; a change here needs the same change
        // there.
        m_Document.SetAttribute("StartWL", "380", element);
        m_Document.SetAttribute("MeasureDate", date.IsEmpty() ? Now() : date, element);
    }
    else if (bare == "ColorCMYKPlusN" || bare == "ColorCustom")
    {
        element = m_Document.AddElement(name, group);
        for (int32_t k = 0; k < values.GetSize(); ++k)
        {
            const VhString channel = ChannelName(type, k);
            // Decided by name, not by position. Cyan, Magenta, Yellow, Black and Orange give four
            // elements of their own and one cc:SpotColor for Orange. In a ColorCustom every
            // channel is written as a spot colour, even one called Cyan.
            const bool process =
                bare == "ColorCMYKPlusN" && (channel == "Cyan" || channel == "Magenta" ||
                                             channel == "Yellow" || channel == "Black");
            if (process)
            {
                m_Document.AddTextElement("cc:" + channel, Number(values.Get(k)), element);
                continue;
            }
            XMLElement* spot = m_Document.AddElement("cc:SpotColor", element);
            if (!spot) NotCreated("SpotColor", __LINE__);
            m_Document.AddTextElement("cc:Name", channel, spot);
            m_Document.AddTextElement("cc:Percentage", Number(values.Get(k)), spot);
        }
    }
    else if (bare == "CustomColorSpace")
    {
        element = m_Document.AddElement(name, group);
        for (int32_t k = 0; k < values.GetSize(); ++k)
        {
            XMLElement* value =
                m_Document.AddTextElement("cc:Value", Number(values.Get(k)), element);
            if (!value) NotCreated("Value", __LINE__);
            // The elements all have the same name, so the label is what tells the channels apart.
            m_Document.SetAttribute("Label", ChannelName(type, k), value);
        }
    }
    else
    {
        element = m_Document.AddElement(name, group);
        // The channel name becomes an element name here. It is therefore taken from
        // VhColorChannelName directly, without the ChannelInfo keywords that ChannelName would
        // prefer.
        for (int32_t k = 0; k < values.GetSize(); ++k)
            m_Document.AddTextElement("cc:" + VhColorChannelName(type, k, 2), Number(values.Get(k)),
                                      element);
    }
    if (!element) NotCreated(name, __LINE__);
    // The same id WriteColorSpecifications gives its element, as both read it from m_ColorSpec;
    // this is what ties a value to its measuring conditions.
    m_Document.SetAttribute("ColorSpecification", id, element);
}

// Writes exactly one specification. The tristimulus and device blocks are optional, but a missing
// measurement specification or geometry throws, which ends the build.
void VhCxFWriter::WriteColorSpecifications(XMLElement* resources)
{
    if (!m_ColorSpec) BuildColorSpec();
    const VhDataBase& current = *m_ColorSpec;
    XMLElement* collection = m_Document.AddElement("cc:ColorSpecificationCollection", resources);
    XMLElement* spec = m_Document.AddElement("cc:ColorSpecification", collection);
    m_Document.SetAttribute("Id", current.GetString("Id", ""), spec);
    // The new element is created as an argument, so it is attached to the specification before its
    // children are added.
    if (const VhDataBase* tristimulus = current.GetSubDataBase("TristimulusSpec"))
        TextElements(m_Document, tristimulus, m_Document.AddElement("cc:TristimulusSpec", spec));
    const VhDataBase* measurement = current.GetSubDataBase("MeasurementSpec");
    if (!measurement)
        Missing("Unable to retrieve measurement specification from internal database", __LINE__);
    XMLElement* measurementElement = m_Document.AddElement("cc:MeasurementSpec", spec);
    m_Document.AddTextElement("cc:MeasurementType", measurement->GetString("MeasurementType", ""),
                              measurementElement);
    const VhDataBase* choice = measurement->GetSubDataBase("GeometryChoice");
    if (!choice)
        Missing("Unable to retrieve geometry choice information from internal database", __LINE__);
    XMLElement* choiceElement = m_Document.AddElement("cc:GeometryChoice", measurementElement);
    // Only one geometry is written, and the first match in this chain wins. For SingleAngle the
    // key alone is not enough: it must hold a block, otherwise the call throws.
    if (choice->HasKey("SingleAngle"))
    {
        const VhDataBase* single = choice->GetSubDataBase("SingleAngle");
        if (!single)
            Missing("Unable to retrieve single angle configuration information from internal db",
                    __LINE__);
        TextElements(m_Document, single, m_Document.AddElement("cc:SingleAngle", choiceElement));
    }
    else if (choice->HasKey("SphereGeometry"))
        m_Document.AddTextElement("cc:SphereGeometry", Value(*choice, "SphereGeometry"),
                                  choiceElement);
    else if (choice->HasKey("EmissiveMode"))
        m_Document.AddTextElement("cc:EmissiveMode", Value(*choice, "EmissiveMode"), choiceElement);
    else if (choice->HasKey("MultiAngle"))
    {
        const VhDataBase* multi = choice->GetSubDataBase("MultiAngle");
        if (!multi)
            Missing("Unable to retrieve multi angle configuration information from internal db",
                    __LINE__);
        XMLElement* multiElement = m_Document.AddElement("cc:MultiAngle", choiceElement);
        // Each entry must be a block of its own and becomes one cc:BRDFAngle. The keys of the
        // entries are not written, only their order is kept.
        for (int32_t i = 0; i < multi->GetCount(); ++i)
        {
            const VhDataBase* angle = multi->GetSubDataBaseAt(i);
            if (!angle)
                Missing("Unable to retrieve multi angle information from internal database",
                        __LINE__);
            TextElements(m_Document, angle, m_Document.AddElement("cc:BRDFAngle", multiElement));
        }
    }
    else if (choice->HasKey("UnknownGeometry"))
        m_Document.AddTextElement("cc:UnknownGeometry", Value(*choice, "UnknownGeometry"),
                                  choiceElement);
    else
        Missing("Unable to retrieve geometry information from internal database", __LINE__);
    // Without the grid of the spectra other readers cannot place them.
    bool spectral = false;
    // One spectral block is enough, wherever it stands among the others.
    for (int32_t b = 0; b < m_Blocks.GetCount(); ++b)
        spectral = spectral || VhIsSpectralColorType(m_Blocks.GetAt(b).GetType());
    if (spectral)
    {
        XMLElement* range = m_Document.AddElement("cc:WavelengthRange", measurementElement);
        m_Document.SetAttribute("StartWL", "380", range);
        m_Document.SetAttribute("Increment", "10", range);
    }
    if (const VhDataBase* device = measurement->GetSubDataBase("Device"))
        TextElements(m_Document, device, m_Document.AddElement("cc:Device", measurementElement));
}

// Spot ink data, reference profile and generic elements are independent of each other. If none of
// them is there, the cc:CustomResources element is left out altogether.
void VhCxFWriter::WriteCustomResources(XMLElement* root)
{
    const bool spotInk = m_Keywords.HasKey(".CxF/SpotInk");
    const VhString profileKey = VhGetChartKeywordName(6);
    const bool profile = m_Keywords.HasKey(profileKey);
    const VhDataBase* generic = m_Keywords.GetSubDataBase(".CxF/CustomResources");
    if (!spotInk && !profile && !generic) return;
    XMLElement* resources = m_Document.AddElement("cc:CustomResources", root);
    if (spotInk)
    {
        XMLElement* ink = m_Document.AddElement("sic:SpotInkCharacterisation", resources);
        // On the left is the attribute written, on the right the key it is read from. A missing
        // key gives an empty attribute.
        static const char* const keys[][2] = {{"SubstrateName", "Substrate"},
                                              {"SpotInkName", "Name"},
                                              {"InventoryID", "InventoryID"},
                                              {"PrintProcess", "PrintProcess"}};
        for (const auto& key : keys)
            m_Document.SetAttribute(key[0], Value(m_Keywords, VhString(".CxF/SpotInk/") + key[1]),
                                    ink);
        // Both sets are created in advance, so they are present even without measurements. Their
        // positions, 0 for Substrate and 1 for Process_Black, must match the choice of set in the
        // loop below.
        XMLElement* sets[2] = {m_Document.AddElement("sic:MeasurementSet", ink),
                               m_Document.AddElement("sic:MeasurementSet", ink)};
        m_Document.SetAttribute("Background", "Substrate", sets[0]);
        m_Document.SetAttribute("Background", "Process_Black", sets[1]);
        // The sample ids must be numbered without a gap, because the loop ends at the first
        // missing one: with ids at 0, 1 and 3, only the first two are visited.
        for (int32_t i = 0; m_Keywords.HasKey(VhSampleKey(0, i)); ++i)
        {
            const VhString id = Value(m_Keywords, VhSampleKey(0, i));
            const VhString base = ".CxF/SpotInk/" + id;
            const VhString background = Value(m_Keywords, base + "/Background");
            const int32_t set = background == "Substrate"       ? 0
                                : background == "Process_Black" ? 1
                                                                : -1;
            // A sample with another background, or with none, belongs to neither set and is passed
            // over.
            if (set < 0) continue;
            XMLElement* measurement = m_Document.AddElement("sic:Measurement", sets[set]);
            m_Document.SetAttribute("TintLevel", Value(m_Keywords, base + "/TintLevel"),
                                    measurement);
            m_Document.SetAttribute("ObjectRef", id, measurement);
        }
    }
    if (profile)
    {
        // The first pair of brackets fetches the shared function, the second calls it.
        const VhString name = "vh:" + ProgramName()();
        XMLElement* own = m_Document.AddElement(name, resources);
        // The root does not declare the "vh" prefix, so the element that uses it declares it for
        // itself and its children.
        m_Document.SetAttribute("xmlns:vh", VhCxFOwnNamespace, own);
        m_Document.AddTextElement("vh:ReferenceProfile", Value(m_Keywords, profileKey), own);
    }
    // May be null here, when only spot ink or a profile is present; the call then does nothing.
    DataBaseToElements(generic, resources);
}

// Turns a database into elements, calling itself for each level. An entry's element name is stored
// under "__CrcTagName", its text is the entry's value, and its "Attributes" block becomes the
// attributes. An entry with the tag name "x:Ink", no value and the attribute Name set to Red gives
// an empty element x:Ink with that one attribute.
void VhCxFWriter::DataBaseToElements(const VhDataBase* dataBase, XMLElement* parent)
{
    if (!dataBase || !parent) return;
    for (int32_t i = 0; i < dataBase->GetCount(); ++i)
    {
        const VhString key = dataBase->GetKeyAt(i);
        // These two describe the parent element itself and are not children of it.
        if (key == "Attributes" || key == "__CrcTagName") continue;
        // The tag name is kept apart from the key, so entries with different keys can become
        // siblings with the same element name.
        const VhString name = dataBase->GetString(key + "/__CrcTagName", "");
        const VhString value = dataBase->GetValueAt(i);
        // An element without a name would make the document unreadable.
        if (name.IsEmpty())
            throw VhError(VhMemFullErr, "Could not allocate memory for tag \"\"", VhCxFErrorSource,
                          __LINE__);
        XMLElement* element = value.IsEmpty() ? m_Document.AddElement(name, parent)
                                              : m_Document.AddTextElement(name, value, parent);
        // An entry without a block of its own passes null, which ends the descent.
        DataBaseToElements(dataBase->GetSubDataBaseAt(i), element);
    }
    // Each level sets the attributes of the element it was given, so an "Attributes" block at the
    // top goes to cc:CustomResources itself.
    VhCxFSetAttributesFromDataBase(dataBase->GetSubDataBase("Attributes"), parent);
}
