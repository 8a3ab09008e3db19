/*
 * Turns the Objects a CxF reader has collected into the matrices and keywords for one chosen
 * colour specification. SelectColorSpec clears what the previous choice left, picks one CIE type
 * and one device type, and gathers a column per Object. ColumnsToMatrix makes the blocks, which
 * are appended in a fixed order: the chosen CIE block, the other CIE forms, then the device block.
 * The sample names and Object data go into m_Keywords under the column number, so keywords and
 * matrix columns must stay in step. BuildCurrentSpec comes last and condenses the specifications
 * sharing the description into one entry, "Current".
 */
#include "VhCxF.h"

#include "VhColors.h"
#include "VhError.h"

#include <algorithm>

namespace
{
// Columns gathered one by one; the matrix is as wide as the columns filled.
VhMatrix ColumnsToMatrix(const std::vector<VhVector>& columns, VhColorType type)
{
    const int32_t rows = VhColorTypeChannels(type);
    VhMatrix matrix(rows, int32_t(columns.size()), type);
    for (size_t c = 0; c < columns.size(); ++c)
    {
        // Every column must have the channel count of the type: a Lab block has 3 rows, so a
        // column of 4 values throws instead of being cut.
        if (columns[c].GetSize() != rows)
            throw VhError(VhIndexError,
                          VhString::Format("A %s value of %d channels does not fit a block of %d",
                                           VhColorTypeName(type).CStr(), columns[c].GetSize(), rows)
                              .CStr(),
                          VhCxFErrorSource, __LINE__);
        matrix.SetColumn(int32_t(c), columns[c]);
    }
    return matrix;
}

// The base must end with a slash, since the path is only joined: "X/" and "Id" give
// "X/Attributes/Id".
void StoreAttributes(VhDataBase& keywords, const VhString& base,
                     const std::vector<std::pair<VhString, VhString>>& attributes)
{
    for (const auto& [name, value] : attributes)
        keywords.SetString(base + "Attributes/" + name, value);
}

// Called once per specification, with the same current and marked each time. A key that is neither
// in the device nor marked is copied, and a later specification does not replace its value. If the
// first has Filter and Model and the second only Model, Filter is removed and marked on reaching
// Model, and a third specification cannot bring it back.
void CopyDevice(const VhDataBase* from, VhDataBase& current, std::vector<VhString>& marked)
{
    VhDataBase* device = current.GetOrCreateSubDataBase("MeasurementSpec/Device", true);
    for (int32_t i = 0; i < from->GetCount(); ++i)
    {
        const VhString key = from->GetKeyAt(i);
        const bool isMarked = std::find(marked.begin(), marked.end(), key) != marked.end();
        if (!device->HasKey(key) && !isMarked)
        {
            device->SetString(key, from->GetValueAt(i));
            continue;
        }
        // Entries the specifications of one choice do not share are left out.
        for (int32_t j = device->GetCount() - 1; j >= 0; --j)
        {
            const VhString own = device->GetKeyAt(j);
            if (from->FindKey(own) >= 0) continue;
            device->RemoveAt(j);
            marked.push_back(own);
        }
    }
}
} // namespace

// The description is checked before anything is cleared, so a choice that does not exist throws
// and leaves the current matrices and keywords as they were.
void VhCxFReader::SelectColorSpec(const VhString& description)
{
    if (std::find(m_Descriptions.begin(), m_Descriptions.end(), description) ==
        m_Descriptions.end())
        throw VhError(VhArgErr, "Color specification does not exist", VhCxFErrorSource, __LINE__);
    m_Matrices.RemoveAll();
    m_Keywords.Remove("SAMPLE_NAME");
    m_Keywords.Remove("SAMPLE_ID");
    // Objects are numbered by column, so entries of a longer earlier choice would otherwise remain
    // behind the new ones.
    if (VhDataBase* cxf = m_Keywords.GetSubDataBase(".CxF")) cxf->Remove("Objects");

    // A spectral type beats Lab, and Lab beats the other CIE types, whatever their order in the
    // counts. XYZ, Lab, reflectance moves cie through all three; a Lab after the reflectance
    // changes nothing. Among several spectral types, or several device types, the last one counts.
    VhColorType cie = VhColorTypeNone;
    VhColorType device = VhColorTypeNone;
    for (const TypeCount& entry : CountsOf(description))
    {
        const VhColorType type = entry.type;
        if (VhIsSpectralColorType(type))
            cie = type;
        else if (type == VhColorTypeLab && !VhIsSpectralColorType(cie))
            cie = type;
        else if (VhIsCIEColorType(type) && cie == VhColorTypeNone)
            cie = type;
        if (VhIsDeviceColorType(type)) device = type;
    }

    std::vector<VhVector> cieColumns;
    std::vector<VhVector> deviceColumns;
    // The Objects of the CIE block, in its column order.
    std::vector<const VhCxFObject*> cieObjects;
    for (const VhCxFObject& object : m_Objects)
    {
        // Index of the value to use, or -1 for none. If an Object holds the type twice, the later
        // value wins.
        int32_t i = -1;
        for (size_t k = 0; k < object.colorValues.size(); ++k)
        {
            const VhCxFColorValue& value = object.colorValues[k];
            if (cie != VhColorTypeNone && value.description == description &&
                value.values.GetType() == cie)
                i = int32_t(k);
        }
        // Device values of another specification still give the Object its device value.
        int32_t j = -1;
        // The fallback is the first device value with a known type; it is used only if none
        // carries the chosen description.
        int32_t first = -1;
        for (size_t k = 0; k < object.deviceValues.size(); ++k)
        {
            if (object.deviceValues[k].values.GetType() == VhColorTypeNone) continue;
            if (first < 0) first = int32_t(k);
            if (object.deviceValues[k].description == description) j = int32_t(k);
        }
        if (j < 0) j = first;
        // When the counts name no device type, the first Object that has a device value decides it
        // for the block.
        if (j >= 0 && device == VhColorTypeNone)
            device = object.deviceValues[size_t(j)].values.GetType();
        if (i < 0 && j < 0) continue;
        // Taken before the columns are pushed: the place in the CIE block for an Object with a CIE
        // value, otherwise the place in the device block.
        const int32_t n = int32_t(i >= 0 ? cieColumns.size() : deviceColumns.size());
        const VhString base = VhString::Format(".CxF/Objects/%d/", n);
        for (const auto& [name, value] : object.attributes)
        {
            m_Keywords.SetString(base + "Attributes/" + name, value);
            // Both blocks were removed above, so a key already present comes from this run, and
            // the first value stays.
            const VhString sampleKey = VhString::Format("/%d", n);
            if (name == "Name" && !m_Keywords.HasKey("SAMPLE_NAME" + sampleKey))
                m_Keywords.SetString("SAMPLE_NAME" + sampleKey, value);
            if (name == "Id" && !m_Keywords.HasKey("SAMPLE_ID" + sampleKey))
                m_Keywords.SetString("SAMPLE_ID" + sampleKey, value);
        }
        m_Keywords.SetString(base + "CreationDate", object.creationDate);
        if (i >= 0)
        {
            const VhCxFColorValue& value = object.colorValues[size_t(i)];
            cieColumns.push_back(value.values);
            // These pointers lead into m_Objects, which must not change until AppendOtherCIEBlocks
            // has returned.
            cieObjects.push_back(&object);
            StoreAttributes(m_Keywords, base + value.elementName + "/", value.attributes);
        }
        if (j >= 0)
        {
            const VhCxFColorValue& value = object.deviceValues[size_t(j)];
            deviceColumns.push_back(value.values);
            StoreAttributes(m_Keywords, base + value.elementName + "/", value.attributes);
        }
    }
    if (!cieColumns.empty()) m_Matrices.Append(ColumnsToMatrix(cieColumns, cie));
    AppendOtherCIEBlocks(description, cie, cieObjects);
    if (!deviceColumns.empty()) m_Matrices.Append(ColumnsToMatrix(deviceColumns, device));
    // The measuring conditions are those of the choice, not of the last specification read.
    for (const auto& condition : m_Conditions)
        for (const auto& entry : condition.second)
            m_Keywords.Remove(entry.first);
    // A second pass, after all removals: in a single pass, a later specification would remove a
    // key the chosen one had just set.
    for (const auto& [id, keywords] : m_Conditions)
        if (SpecificationOf(id) == description)
            for (const auto& [key, value] : keywords)
                m_Keywords.SetString(key, value);
    BuildCurrentSpec(description);
}

// A file holds the measured colours of a patch in more than one form (the engine writes every
// block it has: spectra beside Lab, Lab beside XYZ). Each other form is a block of its own when
// every Object of the first block holds one, so that its columns are the same patches.
void VhCxFReader::AppendOtherCIEBlocks(const VhString& description, VhColorType first,
                                       const std::vector<const VhCxFObject*>& objects)
{
    // Starting with the first type keeps that block from being written twice.
    std::vector<VhColorType> taken = {first};
    for (const TypeCount& entry : CountsOf(description))
    {
        const VhColorType type = entry.type;
        // Without a first block there is nothing to line up with, and the size check below would
        // accept 0 columns for 0 Objects.
        if (objects.empty() || !VhIsCIEColorType(type) ||
            std::find(taken.begin(), taken.end(), type) != taken.end())
            continue;
        taken.push_back(type);
        std::vector<VhVector> columns;
        for (const VhCxFObject* object : objects)
        {
            const VhVector* found = nullptr;
            for (const VhCxFColorValue& value : object->colorValues)
                if (value.description == description && value.values.GetType() == type)
                    found = &value.values;
            // One gap drops the whole form. With 24 Objects and no XYZ in the tenth, 9 columns are
            // gathered, which differs from 24, and no XYZ block is appended.
            if (!found) break;
            columns.push_back(*found);
        }
        if (columns.size() == objects.size()) m_Matrices.Append(ColumnsToMatrix(columns, type));
    }
}

// Several ids can share one description, so this merges all their entries. The result is gathered
// in a local database and stored only at the end. Without a ColorSpec block nothing is done.
void VhCxFReader::BuildCurrentSpec(const VhString& description)
{
    VhDataBase* specs = m_Keywords.GetSubDataBase(".CxF/ColorSpec");
    if (!specs) return;
    specs->Remove("Current");
    VhDataBase current;
    // Lives across the whole loop, so that CopyDevice remembers the keys it dropped for earlier
    // specifications.
    std::vector<VhString> marked;
    for (const auto& [id, text] : m_Specifications)
    {
        if (text != description) continue;
        const int32_t at = specs->FindBySubDBValue("Id", id);
        const VhDataBase* spec = at >= 0 ? specs->GetSubDataBaseAt(at) : nullptr;
        if (!spec) continue;
        // Taken only as a complete set, so that the illuminant of one specification is not paired
        // with the observer of another. The last complete set wins.
        if (spec->HasKey("TristimulusSpec/Illuminant") &&
            spec->HasKey("TristimulusSpec/Observer") && spec->HasKey("TristimulusSpec/Method"))
            for (const char* key : {"TristimulusSpec/Illuminant", "TristimulusSpec/Observer",
                                    "TristimulusSpec/Method"})
                current.SetString(key, spec->GetString(key, ""));
        if (spec->HasKey("MeasurementSpec/MeasurementType"))
            current.SetString("MeasurementSpec/MeasurementType",
                              spec->GetString("MeasurementSpec/MeasurementType", ""));
        if (const VhDataBase* from = spec->GetSubDataBase("MeasurementSpec/Device"))
            CopyDevice(from, current, marked);
        // Here the first geometry found wins, unlike the measurement type above, where the last
        // one does. It is the final step of the loop, so the continue skips nothing else.
        const VhDataBase* geometry = spec->GetSubDataBase("MeasurementSpec/GeometryChoice");
        if (!geometry || current.HasKey("MeasurementSpec/GeometryChoice")) continue;
        if (geometry->HasKey("UnkownGeometry"))
        {
            const VhString base = "MeasurementSpec/GeometryChoice/SingleAngle/";
            current.SetString(base + "SingleAngleConfiguration", "Annular");
            current.SetString(base + "MeasurementAngle", "0.0");
            current.SetString(base + "IlluminationAngle", "45");
        }
        else
            current.GetOrCreateSubDataBase("MeasurementSpec/GeometryChoice", true)
                ->Merge(geometry, false, false);
    }
    specs->GetOrCreateSubDataBase("Current", true)->Merge(&current, true, false);
}
