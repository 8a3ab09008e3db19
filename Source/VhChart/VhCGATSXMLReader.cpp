/*
 * Fills a chart from a CGATS XML document: header elements become keywords, and the table becomes
 * colour blocks with one column per set. The file loader hands the parsed document on to the
 * reader, which goes through preamble, header, counts, table and data format. Fields and the
 * values of a set are matched by position alone, so one index serves both. Everything is added to
 * the keywords and blocks the chart already holds. A missing section ends the reading early
 * without an error and leaves what was stored before it.
 */
#include "VhColorChart.h"

#include "VhDebug.h"
#include "VhError.h"

#include <cstdlib>
#include <vector>

using tinyxml2::XMLElement;

namespace
{
// The prefix is matched as plain text, since tinyxml2 does not resolve namespaces. A document that
// binds another prefix to its sections therefore shows no sections at all.
const VhString& Prefix()
{
    static const VhString prefix("iso28178.");
    return prefix;
}

// A null parent gives null again, so a lookup can follow another one without a test in between.
XMLElement* Section(XMLElement* parent, const char* name)
{
    return parent ? parent->FirstChildElement((Prefix() + name).CStr()) : nullptr;
}

VhString Attribute(const XMLElement* element, const char* name)
{
    return VhXMLDocument::GetAttribute(element, name);
}

// Text counts when it is the first child. An empty element, or one that starts with a comment or a
// nested element, gives an empty string. The element itself must not be null.
VhString CGATSTextOf(const XMLElement* element)
{
    const tinyxml2::XMLNode* first = element->FirstChild();
    const tinyxml2::XMLText* text = first ? first->ToText() : nullptr;
    return VhString(text ? text->Value() : "");
}

// Text that does not start with a number gives 0, which ReadCGATSXML then treats like a declared
// count of 0.
int32_t NumberOf(const XMLElement* element)
{
    return int32_t(std::atol(CGATSTextOf(element).CStr()));
}

// Element names are compared without the section prefix, and unknown ones are passed over. A null
// header leaves the keywords as they are.
void ReadHeader(XMLElement* header, VhDataBase& keywords)
{
    int32_t keywordCount = 0;
    int32_t parameterCount = 0;
    for (XMLElement* e = header ? header->FirstChildElement() : nullptr; e;
         e = e->NextSiblingElement())
    {
        const VhString name(e->Name());
        if (name == "instrumentation")
            keywords.SetString("INSTRUMENTATION", Attribute(e, "manufacturer") + ", " +
                                                      Attribute(e, "model") + ", " +
                                                      Attribute(e, "serial_number"));
        else if (name == "keyword")
        {
            // Keywords are numbered from 0 in document order, so the second one goes to KEYWORD/1,
            // with its type and comment on paths below that key.
            const VhString key = VhString::Format("KEYWORD/%d", keywordCount++);
            keywords.SetString(key, Attribute(e, "name"));
            if (!Attribute(e, "data_type").IsEmpty())
                keywords.SetString(key + "/DataType", Attribute(e, "data_type"));
            if (!Attribute(e, "comment").IsEmpty())
                keywords.SetString(key + "/Comment", Attribute(e, "comment"));
            // The numbered entry holds the name alone. The value is stored under the keyword's own
            // name, which is where a lookup by name finds it.
            if (!Attribute(e, "value").IsEmpty() && !Attribute(e, "name").IsEmpty())
                keywords.SetString(Attribute(e, "name"), Attribute(e, "value"));
        }
        else if (name == "data_format_identifier")
            keywords.SetString("DATA_FORMAT_IDENTIFIER/0", Attribute(e, "name"));
        else if (name == "spot_id")
            keywords.SetString("SPOT_ID/" + Attribute(e, "number"), Attribute(e, "color"));
        else if (name == "processcolor_id")
        {
            // The bare key holds the size of the set and the path below it the ink: color_number 2
            // with color Magenta gives PROCESSCOLOR_ID/2 = Magenta.
            keywords.SetString("PROCESSCOLOR_ID", Attribute(e, "colors_in_set"));
            keywords.SetString("PROCESSCOLOR_ID/" + Attribute(e, "color_number"),
                               Attribute(e, "color"));
        }
        else if (name == "computational_parameter")
            keywords.SetString(VhString::Format("COMPUTATIONAL_PARAMETER/%d", parameterCount++),
                               Attribute(e, "name") + ", " + Attribute(e, "parameter") + ", " +
                                   Attribute(e, "value"));
        else if (name == "weighting_function")
            keywords.SetString("WEIGHTING_FUNCTION/0",
                               Attribute(e, "name") + ", " + Attribute(e, "value"));
        else if (name == "prod_date")
            keywords.SetString("PROD_DATE", Attribute(e, "year") + ":" + Attribute(e, "month"));
    }
}

// The colour types a data format may hold, in the order they are tried.
const std::vector<VhColorType>& FieldTypes()
{
    static const std::vector<VhColorType> types = []
    {
        std::vector<VhColorType> list = {
            VhColorTypeRefl, VhColorTypeEmis, VhColorTypeTran, VhColorTypeKelv, VhColorTypeXYZ,
            VhColorTypeLab,  VhColorTypeLCh,  VhColorTypeLuv,  VhColorTypeYxy,  VhColorTypeJCh,
            VhColorTypeJab,  VhColorTypeRGB,  VhColorTypeHSV,  VhColorTypeHLS,  VhColorTypeCMY,
            VhColorTypeCMYK, VhColorTypeGray};
        for (int32_t n = 1; n <= 15; ++n)
            list.push_back(VhColorTypeNCLR(n));
        // TypeStartedBy takes the first match, so where two types share the name of their first
        // channel, the one earlier in this list wins. Keep that in mind when adding a type.
        for (VhColorType t : {VhColorTypeLcs, VhColorTypeLcsh, VhColorTypeDENS, VhColorTypeLabX})
            list.push_back(t);
        return list;
    }();
    return types;
}

// A type is recognised by the name of its first channel, in any letter case; 0 means that the
// field starts no known type.
VhColorType TypeStartedBy(const VhString& field)
{
    for (VhColorType type : FieldTypes())
        if (field.CompareNoCase(VhColorChannelName(type, 0, 0)) == 0) return type;
    return 0;
}

// The index v counts from 0 while the message counts from 1: v = 3 in a set of three values
// reports value 4. The caller must keep set below the number of sets, as that index is not checked
// here.
VhString ValueText(const std::vector<std::vector<XMLElement*>>& sets, size_t set, int32_t v)
{
    const std::vector<XMLElement*>& values = sets[set];
    if (v < 0 || size_t(v) >= values.size())
        throw VhError(
            VhIndexError,
            VhString::Format("CGATS XML set %d has no value %d", int32_t(set), v + 1).CStr(),
            "VhColorCharts", __LINE__);
    return CGATSTextOf(values[size_t(v)]);
}
} // namespace

void VhColorChart::ReadCGATSXMLFile(const VhFileSpec& spec)
{
    VhXMLDocument document;
    document.LoadFile(spec.GetPath());
    // A load that produced no root element is reported here, where the path is still known for the
    // message.
    if (!document.GetRootElement())
        throw VhError(10,
                      ("The file \"" + spec.GetPath() + "\" is not a valid CGATS XML file!").CStr(),
                      "VhColorCharts", __LINE__);
    ReadCGATSXML(document);
}

// The element pointers collected below point into document, so they must not outlive this call.
void VhColorChart::ReadCGATSXML(VhXMLDocument document)
{
    XMLElement* root = document.GetRootElement();
    if (!root) throw VhError(VhFormatErr, "VhFormatErr", "VhColorCharts", __LINE__);
    // Where several created elements exist, the date of the last one stays.
    if (XMLElement* preamble = Section(root, "preamble"))
        for (XMLElement* e = preamble->FirstChildElement("created"); e;
             e = e->NextSiblingElement("created"))
            m_Keywords.SetString("CREATED", Attribute(e, "date"));
    XMLElement* dataSection = Section(root, "data_section");
    if (!dataSection) return;
    // The header comes before the data, so a document without a data part still delivers its
    // keywords.
    ReadHeader(Section(dataSection, "data_section_header"), m_Keywords);
    XMLElement* data = Section(dataSection, "data_section_data");
    if (!data) return;

    int32_t declaredFields = 0;
    int32_t declaredSets = 0;
    if (XMLElement* e = data->FirstChildElement("number_of_fields"))
    {
        declaredFields = NumberOf(e);
        m_Keywords.SetLong("NUMBER_OF_FIELDS", declaredFields);
    }
    if (XMLElement* e = data->FirstChildElement("number_of_sets"))
    {
        declaredSets = NumberOf(e);
        m_Keywords.SetLong("NUMBER_OF_SETS", declaredSets);
    }
    // The table is stored set by set but read field by field below, so its elements are gathered
    // first to be reached by index.
    std::vector<std::vector<XMLElement*>> sets;
    if (XMLElement* table = data->FirstChildElement("table"))
        for (XMLElement* set = table->FirstChildElement(); set; set = set->NextSiblingElement())
        {
            sets.emplace_back();
            for (XMLElement* value = set->FirstChildElement(); value;
                 value = value->NextSiblingElement())
                sets.back().push_back(value);
        }
    std::vector<XMLElement*> fields;
    if (XMLElement* format = data->FirstChildElement("data_format"))
        for (XMLElement* field = format->FirstChildElement(); field;
             field = field->NextSiblingElement())
            fields.push_back(field);
    // The counted elements win over the declared number: 5 declared and 4 found stores 4. A
    // missing count element stands at 0 and is put right in the same way.
    if (int32_t(fields.size()) != declaredFields)
    {
        VhDebugPrintf(11, "Something doesn't add up with the field count!");
        m_Keywords.SetLong("NUMBER_OF_FIELDS", int32_t(fields.size()));
    }
    if (int32_t(sets.size()) != declaredSets)
    {
        VhDebugPrintf(11, "Something doesn't add up with the sets count");
        m_Keywords.SetLong("NUMBER_OF_SETS", int32_t(sets.size()));
    }

    int32_t strings = 0;
    const int32_t setCount = int32_t(sets.size());
    // v walks fields and values alike: a block takes the fields of all its channels.
    for (int32_t v = 0; v < int32_t(fields.size());)
    {
        VhString name = Attribute(fields[size_t(v)], "name");
        // These two spellings are mapped to the key names that VhSampleKey builds, so
        // GetSampleString finds the texts.
        if (name == "SampleID") name = "SAMPLE_ID";
        if (name == "SampleName") name = "SAMPLE_NAME";
        if (name == "SAMPLE_ID" || name == "SAMPLE_NAME" || name == "SAMPLE_LOC" ||
            name == "STRING")
        {
            // STRING columns carry their own number, or a second one would overwrite the first:
            // its text for patch 3 goes to STRING/1/3.
            const VhString key =
                name == "STRING" ? VhString::Format("STRING/%d/", strings++) : name + "/";
            for (int32_t i = 0; i < setCount; ++i)
                m_Keywords.SetString(key + VhString::Format("%d", i),
                                     ValueText(sets, size_t(i), v));
            ++v;
            continue;
        }
        const VhColorType type = TypeStartedBy(name);
        if (type == 0)
        {
            ++v;
            continue;
        }
        // The type's channels are taken from consecutive fields, and the names after the first are
        // not compared. A three-channel type starting at v = 1 uses values 1 to 3 and goes on at v
        // = 4. Where a set ends before the last channel, ValueText throws.
        const int32_t n = VhColorTypeChannels(type);
        VhMatrix block(n, setCount, type);
        for (int32_t i = 0; i < setCount; ++i)
            for (int32_t r = 0; r < n; ++r)
                block(r, i) = ValueText(sets, size_t(i), v + r).ToDouble();
        // Appending directly bypasses AddData, so a repeated type gives a second block, and no
        // channel names or row length are derived here.
        m_Blocks.Append(block);
        v += n;
    }
}
