/*
 * Reads a CxF3 document into keywords, colour specifications, objects with their colour values,
 * and custom resources. ReadFile, ReadText and ReadDocument each clear the old state, load the
 * document, let CheckDocument judge it and then run ReadAll, which fixes the namespace prefix and
 * calls the section readers in turn. Specifications come before objects, because a colour value
 * looks up the description its specification was given. Absent sections are passed over, while an
 * unreadable number raises a VhError that ends the read.
 */
#include "VhCxF.h"

#include "VhColors.h"
#include "VhDebug.h"
#include "VhError.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>

using tinyxml2::XMLAttribute;
using tinyxml2::XMLElement;
using tinyxml2::XMLNode;

const char* const VhCxFCoreNamespace = "http://colorexchangeformat.com/CxF3-core";
const char* const VhCxFSchemaInstanceNamespace = "http://www.w3.org/2001/XMLSchema-instance";
const char* const VhCxFOwnNamespace = "http://pelto3.example/Seiten/Downloads/schema";

namespace
{
// The grid runs from 380 to 730 nm in steps of 10 nm: (730 - 380) / 10 + 1 = 36.
const int32_t kSpectralChannels = 36;

[[noreturn]] void Fail(int32_t code, const VhString& text, int32_t line)
{
    throw VhError(code, text.CStr(), VhCxFErrorSource, line);
}

VhString CxFTextOf(const XMLElement* element)
{
    // GetText gives null when the content does not begin with text. That and a null element both
    // become an empty string, so the result of a failed lookup can be passed in directly.
    const char* text = element ? element->GetText() : nullptr;
    return VhString(text ? text : "");
}

// One number of an element's text: a finite number, a comma taken for the decimal point. A NaN or
// an infinity would pass on into every colour computed from it, and other text is no value, so
// either refuses the file.
double CxFNumber(const VhString& token, const XMLElement* element)
{
    const VhString text = token.ReplaceChar(',', '.');
    // std::from_chars accepts a minus sign but no plus, so a leading plus is stepped over. It also
    // ignores the locale, which is why the comma is replaced beforehand: "12,5" reads as 12.5.
    const char* first = text.CStr() + (text[0] == '+' ? 1 : 0);
    const char* end = text.CStr() + text.Length();
    double value = 0;
    const std::from_chars_result read = std::from_chars(first, end, value);
    // The read has to reach the end of the text, so "12abc" and "1,2,3" are refused rather than
    // cut short. from_chars does accept "inf" and "nan", which the isfinite test catches.
    if (read.ptr == end && read.ec == std::errc() && std::isfinite(value)) return value;
    const char* what = read.ptr != end || read.ec == std::errc::invalid_argument ? "no number"
                       : read.ec == std::errc::result_out_of_range               ? "out of range"
                                                                                 : "not finite";
    throw VhError(VhFormatErr,
                  VhString::Format("The value \"%s\" of the CxF3 element %s is %s", token.CStr(),
                                   element->Name(), what)
                      .CStr(),
                  VhCxFErrorSource, __LINE__);
}

// A channel value. An element left out is 0, but one that is there without text is no number:
// taken as 0 it would pass for a measured black.
double CxFValue(const XMLElement* element)
{
    // The element must not be null, because the message below asks it for its name and line. White
    // space alone counts as no value.
    const VhString text = CxFTextOf(element).Trim(" \t\r\n");
    if (text.IsEmpty())
        throw VhError(VhFormatErr,
                      VhString::Format("The CxF3 element %s on line %d holds no value",
                                       element->Name(), element->GetLineNum())
                          .CStr(),
                      VhCxFErrorSource, __LINE__);
    return CxFNumber(text, element);
}

bool Contains(const char* name, const char* part)
{
    return name && std::strstr(name, part) != nullptr;
}

// The colour type a value element's name stands for; 'OTHR' marks the n-colour forms.
VhColorType TypeOfElementName(const char* name)
{
    struct NamePart
    {
        const char* part;
        VhColorType type;
    };
    // The first fragment found wins, so a longer name has to stand before the one it contains:
    // with ColorCMYK ahead of it, ColorCMYKPlusN would read as plain CMYK. Matching by fragment
    // also lets names with a namespace prefix through.
    static const NamePart parts[] = {
        {"Reflectance", VhColorTypeRefl},      {"Emissive", VhColorTypeEmis},
        {"Transmittance", VhColorTypeTran},    {"ColorCIEXYZ", VhColorTypeXYZ},
        {"ColorCIELab", VhColorTypeLab},       {"ColorCIELCh", VhColorTypeLCh},
        {"ColorCIELuv", VhColorTypeLuv},       {"ColorRGB", VhColorTypeRGB},
        {"ColorCMYKPlusN", VhColorClassOther}, {"ColorCustom", VhColorClassOther},
        {"ColorCMYK", VhColorTypeCMYK},
    };
    for (const NamePart& p : parts)
        if (Contains(name, p.part)) return p.type;
    return VhColorTypeNone;
}

// The n-colour type of that many channels by its name ("5CLR"); none when no type has it.
VhColorType NColorTypeOf(int32_t channels)
{
    const VhString name = VhString::Format("%dCLR", channels);
    // The type found is turned back into its name and compared, so a lookup that answers an
    // unknown name with some other type ends as VhColorTypeNone.
    const VhColorType type = VhColorTypeFromName(name);
    return VhColorTypeName(type).CompareNoCase(name) == 0 ? type : VhColorTypeNone;
}

double Extrapolated(double v, double largest)
{
    // Keeps a continued value between 0 and the largest reading: with largest 0.9, -0.1 becomes 0
    // and 1.2 becomes 0.9. When largest is itself negative, lower values are raised to it and
    // positive ones fall to 0, so with largest -0.5, -0.7 becomes -0.5.
    if (v < 0 && v < largest) return largest < 0 ? largest : 0;
    if (v > 0 && v > largest) return largest <= 0 ? 0 : largest;
    return v;
}

// Numbers from startWL on in 10 nm steps placed on the 380 to 730 nm grid.
VhVector SpectralValues(const XMLElement* element, const VhString& startText, VhColorType type)
{
    std::vector<double> numbers;
    const VhString text = CxFTextOf(element);
    for (int32_t at = 0;;)
    {
        const VhString token = text.NextToken(at, false, " \t\r\n");
        if (token.IsEmpty()) break;
        numbers.push_back(CxFNumber(token, element));
    }
    const VhVector read(int32_t(numbers.size()), type, numbers.data());
    const int32_t count = read.GetSize();
    VhVector out(kSpectralChannels, type);
    // A set of exactly 36 values is taken as the grid itself, whatever start wavelength is given.
    // The start matters only for other lengths.
    if (count == kSpectralChannels) return VhVector(count, type, read.GetData());
    if (startText.IsEmpty())
        Fail(VhDimMismatch,
             VhString::Format("A spectrum of %d values needs a start wavelength", count), __LINE__);
    int64_t start = startText.ToLong();
    int32_t first = 0;
    // Nothing below 380 nm can be used.
    if (start < 380)
    {
        // Rounds up the number of leading values to drop: a start of 350 drops (30 + 9) / 10 = 3
        // and moves to 380, a start of 375 drops one and moves to 385. The limit at count keeps
        // count - first from going negative, since std::clamp below needs an upper bound not under
        // its lower one.
        first = int32_t(std::min<int64_t>(count, (380 - start + 9) / 10));
        start += 10 * int64_t(first);
    }
    // The division rounds down, so a start of 405 lands in the 400 nm slot. Sixteen values from
    // 400 get offset 2 and placed 16 and fill slots 2 to 17; a start of 740 or more leaves no
    // slot, so placed is 0.
    const int64_t offset = (start - 380) / 10;
    const int32_t placed =
        int32_t(std::clamp<int64_t>(kSpectralChannels - offset, 0, count - first));
    if (count == 0) Fail(VhDimMismatch, "A spectrum holds no values", __LINE__);
    // When all values lie below 380 nm, start can still be under 380 and offset negative. placed
    // is 0 in that case, so leaving here keeps n from becoming a negative index.
    if (placed == 0)
        Fail(VhDimMismatch,
             VhString::Format("None of the %d spectral values lies between 380 and 730 nm", count),
             __LINE__);
    // Taken over all values read, including those that fall outside the grid, so a peak out there
    // still raises the limit for the extrapolation.
    const double largest = read.Max();
    const int32_t n = int32_t(offset);
    for (int32_t j = 0; j < placed; ++j)
        out[n + j] = read[first + j];
    // A single value gives no slope, and the loops below need two filled neighbours, so the whole
    // grid takes that value.
    if (placed == 1)
    {
        out.Fill(read[first]);
        return out;
    }
    // Each step continues the line through the two slots beside it, so the loops must run outward
    // from the placed values. With 0.30 and 0.40 at the lower end, the slot below gets 2 * 0.30 -
    // 0.40 = 0.20.
    for (int32_t i = n - 1; i >= 0; --i)
        out[i] = Extrapolated(2 * out[i + 1] - out[i + 2], largest);
    for (int32_t i = n + placed; i < kSpectralChannels; ++i)
        out[i] = Extrapolated(2 * out[i - 1] - out[i - 2], largest);
    return out;
}

void Gather(const XMLElement* element, std::vector<std::pair<VhString, VhString>>& attributes)
{
    // A name already in the list gets the new value but keeps its place, so names stay unique and
    // stand in order of first appearance.
    for (const XMLAttribute* a = element->FirstAttribute(); a; a = a->Next())
    {
        const VhString name(a->Name());
        auto it = std::find_if(attributes.begin(), attributes.end(),
                               [&](const auto& pair) { return pair.first == name; });
        if (it != attributes.end())
            it->second = VhString(a->Value());
        else
            attributes.emplace_back(name, VhString(a->Value()));
    }
}

VhString FilterCode(const VhString& filter)
{
    if (filter == "Filter_None") return "no";
    if (filter == "Filter_UVExcluded") return "uv";
    if (filter == "Filter_UVD65") return "d65";
    if (filter == "Filter_Partial") return "partial";
    return "custom";
}

VhString SourceWord(const VhString& illumination)
{
    static const char* const words[] = {"incandescent", "daylight", "uvexcluded", "polarized"};
    // Only the first two characters count, so "M1_Daylight" gives "daylight". Text that begins
    // with none of M0 to M3 goes back unchanged.
    for (int32_t m = 0; m < 4; ++m)
        if (illumination.Left(2) == VhString::Format("M%d", m)) return words[m];
    return illumination;
}

void StoreElement(const XMLElement* element, VhDataBase& dataBase, int32_t n)
{
    // Everything about the element is filed under its number: the tag name, the attributes below
    // Attributes, child elements as numbered entries of their own, and leading text at the key
    // itself.
    const VhString key = VhString::Format("%d", n);
    dataBase.SetString(key + "/__CrcTagName", element->Name());
    for (const XMLAttribute* a = element->FirstAttribute(); a; a = a->Next())
        dataBase.SetString(key + "/Attributes/" + a->Name(), a->Value());
    // ElementsToDataBase calls StoreElement for each child, so the two recurse as deep as the XML
    // is nested and stop at elements without child elements.
    if (const XMLElement* child = element->FirstChildElement())
        VhCxFReader::ElementsToDataBase(child, dataBase.GetOrCreateSubDataBase(key, true));
    const XMLNode* first = element->FirstChild();
    if (first && first->ToText()) dataBase.SetString(key, first->Value());
}
} // namespace

VhCxFReader::VhCxFReader() = default;

VhCxFReader::VhCxFReader(const VhFileSpec& spec, bool throwOnInvalid) : VhCxFReader()
{
    // The delegated constructor has finished by now, so if ReadFile throws, the destructor still
    // runs for this object.
    ReadFile(spec, throwOnInvalid);
}

// Members are listed by hand here and in operator=, so a new one has to be added to both and, if
// reading fills it, to Reset.
VhCxFReader::VhCxFReader(const VhCxFReader& other)
    : VhObject(other), m_Document(other.m_Document), m_Prefix(other.m_Prefix),
      m_FileSpec(other.m_FileSpec), m_Objects(other.m_Objects), m_Keywords(other.m_Keywords),
      m_Matrices(other.m_Matrices), m_TypeCounts(other.m_TypeCounts),
      m_Specifications(other.m_Specifications), m_Conditions(other.m_Conditions),
      m_Descriptions(other.m_Descriptions)
{
}

VhCxFReader& VhCxFReader::operator=(const VhCxFReader& other)
{
    if (this == &other) return *this;
    m_Document = other.m_Document;
    m_Prefix = other.m_Prefix;
    m_FileSpec = other.m_FileSpec;
    m_Objects = other.m_Objects;
    m_Keywords = other.m_Keywords;
    m_Matrices = other.m_Matrices;
    m_TypeCounts = other.m_TypeCounts;
    m_Specifications = other.m_Specifications;
    m_Conditions = other.m_Conditions;
    m_Descriptions = other.m_Descriptions;
    return *this;
}

VhCxFReader::~VhCxFReader() = default;

void VhCxFReader::Reset()
{
    // m_Document and m_FileSpec are left alone, because each caller replaces them right
    // afterwards. Clearing before the load means that a rejected document does not leave the
    // objects and keywords of the previous one behind.
    m_Objects.clear();
    m_Keywords.RemoveAll();
    m_Matrices.RemoveAll();
    m_TypeCounts.clear();
    m_Specifications.clear();
    m_Conditions.clear();
    m_Descriptions.clear();
    m_Prefix = VhString();
}

void VhCxFReader::ReadFile(const VhFileSpec& spec, bool throwOnInvalid)
{
    Reset();
    // Has to be set before CheckDocument, which chooses its wording by whether there is a path.
    // GetColorSpecList later uses the file name as a key.
    m_FileSpec = spec;
    m_Document.LoadFile(spec.GetPath());
    if (CheckDocument(throwOnInvalid)) ReadAll();
}

void VhCxFReader::ReadText(const VhString& text, bool throwOnInvalid)
{
    Reset();
    m_FileSpec = VhFileSpec();
    m_Document.Parse(text);
    if (CheckDocument(throwOnInvalid)) ReadAll();
}

void VhCxFReader::ReadDocument(const VhXMLDocument& document, bool throwOnInvalid)
{
    Reset();
    m_FileSpec = VhFileSpec();
    m_Document = document;
    if (CheckDocument(throwOnInvalid)) ReadAll();
}

bool VhCxFReader::CheckDocument(bool throwOnInvalid)
{
    const XMLElement* root = m_Document.GetRootElement();
    const bool fromMemory = m_FileSpec.GetPath().IsEmpty();
    const char* version = root ? root->Attribute("Version") : nullptr;
    // A missing Version attribute passes; only one that is present and does not begin with 3 is
    // refused. Without throwOnInvalid the result is false and the caller skips ReadAll, leaving
    // the reader without data.
    if (root && (!version || version[0] == '3')) return true;
    if (!throwOnInvalid) return false;
    if (!root)
        Fail(VhFormatErr,
             fromMemory ? "The data provided is not in a valid CxF3 format!"
                        : "The file loaded is not a valid CxF3 file!",
             __LINE__);
    Fail(VhFormatErr,
         fromMemory ? "The data provided is in a former version of the CxF format. Only CxF "
                      "version > 3 supported!"
                    : "The file loaded is in a former version of the CxF format. Only CxF "
                      "version > 3 supported",
         __LINE__);
}

XMLElement* VhCxFReader::Child(const XMLElement* parent, const char* name) const
{
    // A null parent gives null, so calls can be nested without checks in between. The name is
    // searched with the prefix of the root element, which makes one call fit files with and
    // without "cc:".
    return parent ? const_cast<XMLElement*>(parent)->FirstChildElement((m_Prefix + name).CStr())
                  : nullptr;
}

void VhCxFReader::ReadAll()
{
    // Has to come first, because Child builds its names from m_Prefix.
    m_Prefix = VhString(m_Document.GetRootElement()->Name()).Left(3) == "cc:" ? "cc:" : "";
    // Runs before the specifications, so a condition found there overwrites a keyword of the same
    // name that a tag brought in.
    ReadFileInformation();
    ReadColorSpecifications();
    ReadObjects();
    ReadCustomResources();
    VhDebugPrintf(11, "Infos read:\n%s", m_Keywords.ToText().CStr());
}

void VhCxFReader::ReadFileInformation()
{
    const XMLElement* information = Child(m_Document.GetRootElement(), "FileInformation");
    for (const XMLElement* e = information ? information->FirstChildElement() : nullptr; e;
         e = e->NextSiblingElement())
    {
        const char* name = e->Name();
        if (Contains(name, "Description"))
            m_Keywords.SetString("FILE_DESCRIPTOR", CxFTextOf(e));
        else if (Contains(name, "CreationDate"))
            m_Keywords.SetString("CREATED", CxFTextOf(e));
        else if (Contains(name, "Creator"))
            m_Keywords.SetString("ORIGINATOR", CxFTextOf(e));
        else if (Contains(name, "Tag"))
        {
            const VhString tag = VhXMLDocument::GetAttribute(e, "Name");
            const VhString value = VhXMLDocument::GetAttribute(e, "Value");
            // Stored here even if the tag does not qualify as a plain keyword below. Among tags of
            // the same name this path holds the last value, while a plain keyword keeps the first.
            m_Keywords.SetString(".CxF/FileInformation/Tags/" + tag, value);
            // The writer's descriptive keywords come back as keywords; a tag never replaces one
            // read already, nor makes a path of keys.
            if (!tag.IsEmpty() && tag[0] != '.' && tag.Find("/") < 0 && !m_Keywords.HasKey(tag))
                m_Keywords.SetString(tag, value);
        }
        else
            m_Keywords.SetString(VhString(".CxF/FileInformation/") + name, CxFTextOf(e));
    }
}

VhCxFReader::TypeCounts& VhCxFReader::CountsOf(const VhString& description)
{
    for (auto& entry : m_TypeCounts)
        if (entry.first == description) return entry.second;
    // The reference returned points into the vector and becomes invalid when a later call adds an
    // entry, so it must not be held across a call with a new description.
    m_TypeCounts.emplace_back(description, TypeCounts());
    return m_TypeCounts.back().second;
}

VhString& VhCxFReader::SpecificationOf(const VhString& id)
{
    for (auto& entry : m_Specifications)
        if (entry.first == id) return entry.second;
    // An unknown id gets an empty description, so a colour value that refers to an absent
    // specification can still be read.
    m_Specifications.emplace_back(id, VhString());
    return m_Specifications.back().second;
}

void VhCxFReader::ReadColorSpecifications()
{
    const XMLElement* collection =
        Child(Child(m_Document.GetRootElement(), "Resources"), "ColorSpecificationCollection");
    // Numbers the custom conditions of this document as "Custom 1", "Custom 2" and so on, which
    // keeps their descriptions apart.
    int32_t unnamed = 1;
    int32_t p = 0;
    for (const XMLElement* spec = collection ? collection->FirstChildElement() : nullptr; spec;
         spec = spec->NextSiblingElement(), ++p)
    {
        const VhString base = VhString::Format(".CxF/ColorSpec/%d/", p);
        const VhString id = VhXMLDocument::GetAttribute(spec, "Id");
        m_Keywords.SetString(base + "Id", id);
        m_Conditions.emplace_back(id, Keywords());
        // Stores a condition twice: m_Keywords ends up with the value of the last specification
        // that has it, while m_Conditions keeps a separate list for each specification.
        const auto setCondition = [this](const char* key, const VhString& value)
        {
            m_Keywords.SetString(key, value);
            m_Conditions.back().second.emplace_back(key, value);
        };
        VhString illuminant = "D50";
        VhString conditionName, conditionText, model;
        if (const XMLElement* tristimulus = Child(spec, "TristimulusSpec"))
        {
            VhString weighting;
            for (const char* name : {"Illuminant", "Observer", "Method"})
            {
                const XMLElement* e = Child(tristimulus, name);
                if (!e) continue;
                const VhString text = CxFTextOf(e);
                m_Keywords.SetString(base + "TristimulusSpec/" + name, text);
                if (std::strcmp(name, "Illuminant") == 0)
                {
                    illuminant = text;
                    // Assigned rather than appended, which works because Illuminant stands first
                    // in the list of names. D50 and 2_Degree give "ILLUMINANT, D50; OBSERVER,
                    // 2_Degree"; Method goes to the keyword path only.
                    weighting = "ILLUMINANT, " + text;
                }
                else if (std::strcmp(name, "Observer") == 0)
                    weighting += (weighting.IsEmpty() ? "" : "; ") + VhString("OBSERVER, ") + text;
            }
            if (!weighting.IsEmpty()) setCondition("WEIGHTING_FUNCTION", weighting);
        }
        if (const XMLElement* measurement = Child(spec, "MeasurementSpec"))
        {
            const VhString measurementBase = base + "MeasurementSpec/";
            if (const XMLElement* type = Child(measurement, "MeasurementType"))
                m_Keywords.SetString(measurementBase + "MeasurementType", CxFTextOf(type));
            const XMLElement* choice = Child(measurement, "GeometryChoice");
            if (const XMLElement* geometry = choice ? choice->FirstChildElement() : nullptr)
            {
                const VhString name(geometry->Name());
                const VhString geometryBase = measurementBase + "GeometryChoice/";
                if (name == m_Prefix + "SingleAngle")
                {
                    const XMLElement* illumination = Child(geometry, "IlluminationAngle");
                    const XMLElement* angle = Child(geometry, "MeasurementAngle");
                    // Angles are stored only as a pair, since the combined form, "45/0" for
                    // example, needs both.
                    if (illumination && angle)
                    {
                        m_Keywords.SetString(geometryBase + "SingleAngle/IlluminationAngle",
                                             CxFTextOf(illumination));
                        m_Keywords.SetString(geometryBase + "SingleAngle/MeasurementAngle",
                                             CxFTextOf(angle));
                        setCondition("MEASUREMENT_GEOMETRY",
                                     CxFTextOf(illumination) + "/" + CxFTextOf(angle));
                    }
                    if (const XMLElement* configuration =
                            Child(geometry, "SingleAngleConfiguration"))
                        m_Keywords.SetString(geometryBase + "SingleAngle/SingleAngleConfiguration",
                                             CxFTextOf(configuration));
                }
                else
                {
                    // The misspelt form of older files and the forms this program writes.
                    for (const char* kept :
                         {"UnkownGeometry", "SphereType", "UnknownGeometry", "SphereGeometry"})
                        if (name == m_Prefix + kept)
                            m_Keywords.SetString(geometryBase + kept, CxFTextOf(geometry));
                }
            }
            if (const XMLElement* device = Child(measurement, "Device"))
            {
                const VhString deviceBase = measurementBase + "Device/";
                VhString manufacturer, serial, filter, illumination;
                bool polarized = false;
                for (const XMLElement* d = device->FirstChildElement(); d;
                     d = d->NextSiblingElement())
                {
                    const VhString name(d->Name());
                    const VhString text = CxFTextOf(d);
                    const VhString bare = name.Mid(m_Prefix.Length());
                    if (name.Left(m_Prefix.Length()) != m_Prefix) continue;
                    if (bare == "Manufacturer" || bare == "Model" || bare == "SerialNumber")
                    {
                        m_Keywords.SetString(deviceBase + bare, text);
                        (bare == "Manufacturer" ? manufacturer
                         : bare == "Model"      ? model
                                                : serial) = text;
                    }
                    else if (bare == "DeviceFilter")
                    {
                        m_Keywords.SetString(deviceBase + bare, text);
                        setCondition("FILTER", FilterCode(text));
                        filter = text;
                    }
                    else if (bare == "DeviceIllumination")
                    {
                        m_Keywords.SetString(deviceBase + bare, text);
                        setCondition("MEASUREMENT_SOURCE", SourceWord(text));
                        illumination = text;
                    }
                    else if (bare == "DevicePolarization")
                    {
                        m_Keywords.SetString(deviceBase + bare, text);
                        const bool on = text.CompareNoCase("true") == 0;
                        setCondition("POLARIZATION", on ? "yes" : "none");
                        polarized = text.ToBool();
                    }
                }
                if (!m_Keywords.HasKey(base + "Type"))
                {
                    // The order settles conflicting entries: polarization wins over the rest, and
                    // a UV excluding filter gives M2 even where the illumination says M1. M0 also
                    // covers a device with no illumination and no telling filter, while
                    // "Filter_Partial" without an illumination ends as a custom condition.
                    if (polarized || illumination.Find("M3") >= 0)
                    {
                        conditionName = "M3";
                        conditionText = "Polarized";
                    }
                    else if (illumination.Find("M2") >= 0 || filter == "Filter_UVExcluded")
                    {
                        conditionName = "M2";
                        conditionText = "UV excluded";
                    }
                    else if (illumination.Find("M1") >= 0 || filter == "Filter_UVD65")
                    {
                        conditionName = "M1";
                        conditionText = "Daylight";
                    }
                    else if (illumination.Find("M0") >= 0 ||
                             (illumination.IsEmpty() &&
                              (filter.IsEmpty() || filter == "Filter_None" ||
                               filter == "Filter_Custom")))
                    {
                        conditionName = "M0";
                        conditionText = "Incandescent";
                    }
                    else
                        conditionName = VhString::Format("Custom %d", unnamed++);
                }
                VhString instrument;
                for (const VhString& part : {manufacturer, model, serial})
                    if (!part.IsEmpty()) instrument += (instrument.IsEmpty() ? "" : ", ") + part;
                if (!instrument.IsEmpty()) setCondition("INSTRUMENTATION", instrument);
            }
            // A MeasurementSpec without a Device names no condition and counts as M0. Without a
            // MeasurementSpec the name stays empty.
            if (conditionName.IsEmpty())
            {
                conditionName = "M0";
                conditionText = "Incandescent";
            }
        }
        // The text of this small database serves as the identity of a specification. Two
        // specifications that differ only in their observer get the same text and share one entry
        // in m_Descriptions, because the observer is not part of it.
        VhDataBase summary;
        summary.SetString("Name", conditionName);
        if (!illuminant.IsEmpty()) summary.SetString("Illu", illuminant);
        if (!conditionText.IsEmpty()) summary.SetString("Spec", conditionText);
        if (!model.IsEmpty()) summary.SetString("Model", model);
        const VhString description = summary.ToText();
        SpecificationOf(id) = description;
        m_Keywords.SetString(base + "Type", description);
        if (std::find(m_Descriptions.begin(), m_Descriptions.end(), description) ==
            m_Descriptions.end())
            m_Descriptions.push_back(description);
    }
}

// Spectral values carry no illuminant: their description loses it, and so does the choice.
VhString VhCxFReader::ForSpectralValues(const VhString& id, const VhString& description)
{
    VhDataBase summary;
    summary.ReadFromText(description);
    // Nothing is left to remove here. Later spectra with the same id also leave at this point,
    // because SpecificationOf holds the bare text by then.
    if (!summary.HasKey("Illu")) return description;
    const auto old = std::find(m_Descriptions.begin(), m_Descriptions.end(), description);
    CountsOf(description);
    summary.Remove("Illu");
    const VhString bare = summary.ToText();
    // If the bare text is listed already, the old entry is erased; otherwise the bare text takes
    // over its position. Either way the list gets no duplicate.
    if (std::find(m_Descriptions.begin(), m_Descriptions.end(), bare) != m_Descriptions.end())
    {
        if (old != m_Descriptions.end()) m_Descriptions.erase(old);
    }
    else if (old != m_Descriptions.end())
        *old = bare;
    else
        m_Descriptions.push_back(bare);
    SpecificationOf(id) = bare;
    // A copy, because CountsOf(bare) may add an entry and move the storage a reference would point
    // into.
    const TypeCounts moved = CountsOf(description);
    TypeCounts& target = CountsOf(bare);
    for (const TypeCount& entry : moved)
    {
        auto it = std::find_if(target.begin(), target.end(),
                               [&](const TypeCount& t) { return t.type == entry.type; });
        if (it != target.end())
            it->count += entry.count;
        else
            target.push_back(entry);
    }
    return bare;
}

void VhCxFReader::ReadObjects()
{
    const XMLElement* collection =
        Child(Child(m_Document.GetRootElement(), "Resources"), "ObjectCollection");
    for (const XMLElement* o = collection ? collection->FirstChildElement() : nullptr; o;
         o = o->NextSiblingElement())
    {
        VhCxFObject record;
        Gather(o, record.attributes);
        for (const XMLElement* child = o->FirstChildElement(); child;
             child = child->NextSiblingElement())
        {
            if (Contains(child->Name(), "CreationDate"))
            {
                record.creationDate = CxFTextOf(child);
                continue;
            }
            // The container's name only has to include ColorValues. Which list of the record a
            // value joins depends on its type, not on the container.
            if (!Contains(child->Name(), "ColorValues")) continue;
            for (const XMLElement* v = child->FirstChildElement(); v; v = v->NextSiblingElement())
            {
                VhColorType type = TypeOfElementName(v->Name());
                const VhString id = VhXMLDocument::GetAttribute(v, "ColorSpecification");
                VhString description = SpecificationOf(id);
                VhCxFColorValue value;
                // Has to precede the counting and sorting, because it may replace
                // VhColorClassOther in type with the n-colour type that fits the channels found.
                value.values = ReadColorValue(v, type);
                if (VhIsSpectralColorType(type)) description = ForSpectralValues(id, description);
                // Fetched after ForSpectralValues, which can add entries to m_TypeCounts and so
                // invalidate a reference taken earlier.
                TypeCounts& counts = CountsOf(description);
                auto it = std::find_if(counts.begin(), counts.end(),
                                       [&](const TypeCount& t) { return t.type == type; });
                if (it != counts.end())
                    ++it->count;
                else
                    counts.push_back({type, 1});
                Gather(v, value.attributes);
                value.elementName = v->Name();
                value.description = description;
                (VhIsDeviceColorType(type) ? record.deviceValues : record.colorValues)
                    .push_back(std::move(value));
            }
        }
        m_Objects.push_back(std::move(record));
    }
}

VhVector VhCxFReader::ReadColorValue(const XMLElement* element, VhColorType& type)
{
    if (type == VhColorTypeNone) return VhVector();
    if (VhIsSpectralColorType(type))
        return SpectralValues(element, VhXMLDocument::GetAttribute(element, "StartWL"), type);
    const XMLNode* first = element->FirstChild();
    // Channels are child elements, so content that is absent or begins with something else gives
    // an empty vector. ReadObjects still counts and stores such a value.
    if (!first || !first->ToElement()) return VhVector();
    if (type == VhColorClassOther)
    {
        const VhString channelPrefix = VhString(first->Value()).Left(3) == "cc:" ? "cc:" : "";
        std::vector<double> values;
        for (const XMLElement* channel = first->ToElement(); channel;
             channel = channel->NextSiblingElement())
        {
            const int32_t k = int32_t(values.size());
            // The slot is added before anything is read, so a spot colour without a name or
            // percentage still takes its place as 0 and the number of channels stays right.
            values.push_back(0);
            VhString name(channel->Name());
            if (name.Left(3) == "cc:") name = name.Mid(3);
            const VhString info = VhString::Format("ChannelInfo%d", k);
            if (name == "Cyan" || name == "Magenta" || name == "Yellow" || name == "Black")
            {
                // The key holds only the channel number, so a later colour value in the document
                // overwrites the names of an earlier one.
                m_Keywords.SetString(info, name);
                values[k] = CxFValue(channel);
                continue;
            }
            const XMLElement* spotName =
                channel->FirstChildElement((channelPrefix + "Name").CStr());
            if (!spotName) continue;
            m_Keywords.SetString(info, CxFTextOf(spotName));
            if (const XMLElement* percentage =
                    channel->FirstChildElement((channelPrefix + "Percentage").CStr()))
                values[k] = CxFValue(percentage);
        }
        // Cyan, magenta, yellow, black and one spot colour make 5 values and so ask for "5CLR". If
        // no type has that many channels, type becomes VhColorTypeNone.
        type = NColorTypeOf(int32_t(values.size()));
        return VhVector(int32_t(values.size()), type, values.data());
    }
    const int32_t channels = VhColorTypeChannels(type);
    VhVector out(channels, type);
    const XMLNode* node = first;
    // Channels are taken by position, not by name, so the children have to stand in the channel
    // order of the type. Those missing at the end count as 0, and surplus ones are not read.
    for (int32_t k = 0; k < channels; ++k, node = node ? node->NextSibling() : nullptr)
    {
        const XMLElement* channel = node ? node->ToElement() : nullptr;
        out[k] = channel ? CxFValue(channel) : 0;
    }
    return out;
}

void VhCxFReader::ReadCustomResources()
{
    const XMLElement* resources = Child(m_Document.GetRootElement(), "CustomResources");
    VhDataBase* generic = nullptr;
    int32_t n = 0;
    for (const XMLElement* e = resources ? resources->FirstChildElement() : nullptr; e;
         e = e->NextSiblingElement())
    {
        if (Contains(e->Name(), "SpotInkCharacterisation"))
        {
            ReadSpotInk(e);
            continue;
        }
        // Created on first need, so a document without such elements gets no empty entry. n counts
        // only what is stored here, which keeps the numbering free of gaps where spot inks stand
        // in between.
        if (!generic) generic = m_Keywords.GetOrCreateSubDataBase(".CxF/CustomResources", true);
        StoreElement(e, *generic, n++);
    }
}

void VhCxFReader::ReadSpotInk(const XMLElement* element)
{
    // Each row pairs a key with the attribute it is read from, so SubstrateName ends up in
    // .CxF/SpotInk/Substrate. The path has no number, so a second characterisation replaces these
    // entries.
    static const char* const keys[][2] = {{"Substrate", "SubstrateName"},
                                          {"Name", "SpotInkName"},
                                          {"InventoryID", "InventoryID"},
                                          {"PrintProcess", "PrintProcess"}};
    for (const auto& key : keys)
        m_Keywords.SetString(VhString(".CxF/SpotInk/") + key[0],
                             VhXMLDocument::GetAttribute(element, key[1]));
    for (const XMLElement* set = element->FirstChildElement(); set; set = set->NextSiblingElement())
        for (const XMLElement* m = set->FirstChildElement(); m; m = m->NextSiblingElement())
        {
            // Filed by object reference, so tint level and background can be found from the
            // object's id. Background belongs to the enclosing set and is repeated for each
            // measurement in it.
            const VhString base = ".CxF/SpotInk/" + VhXMLDocument::GetAttribute(m, "ObjectRef");
            m_Keywords.SetString(base + "/TintLevel", VhXMLDocument::GetAttribute(m, "TintLevel"));
            m_Keywords.SetString(base + "/Background",
                                 VhXMLDocument::GetAttribute(set, "Background"));
        }
}

void VhCxFReader::ElementsToDataBase(const XMLElement* first, VhDataBase* dataBase)
{
    if (!dataBase) return;
    int32_t n = 0;
    // Siblings are numbered from 0 in document order, and that number is the only thing that keeps
    // elements of the same name apart.
    for (const XMLElement* e = first; e; e = e->NextSiblingElement())
        StoreElement(e, *dataBase, n++);
}

VhString VhCxFReader::GetColorSpecDescription(int32_t i) const
{
    // A negative i is refused here, before the cast below would turn it into a huge index.
    if (i < 0 || i >= GetColorSpecCount())
        Fail(VhIndexError, VhString::Format("No colour specification %d", i), __LINE__);
    return m_Descriptions[size_t(i)];
}

VhString VhCxFReader::GetColorSpecList() const
{
    // Without objects the list is empty even if specifications were read.
    if (m_Objects.empty()) return VhString();
    VhDataBase list;
    // The keys are the positions in m_Descriptions, the same numbers GetColorSpecDescription
    // takes.
    for (size_t k = 0; k < m_Descriptions.size(); ++k)
        list.SetString(VhString::Format("%d", int32_t(k)), m_Descriptions[k]);
    VhDataBase result;
    const VhString file = m_FileSpec.GetFileName();
    // Data read from memory has no file name, so its list goes under the key "0" instead.
    if (file.IsEmpty())
        result.SetString("0", list.ToText());
    else
        result.GetOrCreateSubDataBase(file, true)->Merge(&list, true, false);
    return result.ToText();
}
