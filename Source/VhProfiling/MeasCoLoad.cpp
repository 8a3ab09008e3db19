/*
 * Loads a chart file, pasted text or a file with several measurements and appends what it finds to
 * a copy of the list. SetOption stores the source and the choices, and Run then picks the reader
 * by file kind. Whatever the reader, each chart ends in AddChart, which picks the main
 * measurement, can put the patches in the order of a known chart, and rebuilds the blocks in a
 * fixed order. The CxF reader keeps state between calls: AddFile fills it, GetOption lists its
 * colour specifications, and the load resets it.
 */
#include "MeasCoTools.h"

#include "VhChartFile.h"
#include "VhColorTools.h"
#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhDebug.h"
#include "VhError.h"
#include "VhFile.h"
#include "VhFileKind.h"
#include "VhPredefinedColorCharts.h"
#include "VhStatistics.h"
#include "VhSystem.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace
{
constexpr int32_t kRowLengthKeyword = 1;
constexpr double kReorderLimit = 0.2;
// Measured XYZ up to this Y is reflective data on the 0..100 scale and is kept as Lab.
constexpr double kLargestReflectiveY = 105.0;
// The known charts a loaded set is put in the order of, most specific first.
constexpr int32_t kReferenceCharts[] = {VhChartIT874,        VhChartECI2002, VhChartMediaWedgeV3,
                                        VhChartMediaWedgeV2, VhChartRGB756,  VhChartRGBLarge,
                                        VhChartCMYKLarge};

// Used by IsReady alone. Of the kinds let through, Run sends MMD and CxF to readers of their own
// and the rest to VhReadChartFile, so a new kind needs a look at both places.
bool IsLoadableKind(int32_t kind)
{
    switch (kind)
    {
    case 0:
    case 1:
    case 2:
    case 4:
    case 21:
    case 23:
    case 25:
    case 26:
    case VhFileKindMMD:
    case VhFileKindCxF:
        return true;
    default:
        return false;
    }
}

double LargestY(const VhMatrix& xyz)
{
    // Row 1 of an XYZ matrix is Y. The start value is the lowest double, so that any measured Y
    // replaces it; min() would be the smallest positive one.
    double largest = -std::numeric_limits<double>::max();
    for (int32_t c = 0; c < xyz.GetCols(); ++c)
        largest = std::max(largest, xyz(1, c));
    return largest;
}

// The shipped TC288 chart in its ordered form, when it is installed.
bool ReadTC288(VhMatrix& device, int32_t& rowLength)
{
    VhFileSpec spec(VhString("Testcharts/TC288-ordered-rgb.txt"));
    spec.SetFolder(VhFolderKindProgram);
    if (!VhSystem::FileExists(spec)) return false;
    VhColorChart chart(spec);
    device = chart.GetData(VhColorClassDevice);
    rowLength = chart.GetKeywordById(kRowLengthKeyword, VhString()).ToLong();
    return true;
}
} // namespace

void MeasCoLoad::SetOption(const VhString& name, const VhString& value)
{
    if (name == "AddData")
        m_DataText = value;
    else if (name == "AddFile")
    {
        // A CxF file is read at once, so that GetOption can offer its colour specifications before
        // Run. Another kind resets the reader, or the list of an earlier file would still be
        // offered.
        m_File = VhFileSpec(value);
        if (m_File.GetFileKind() == VhFileKindCxF)
            m_Reader.ReadFile(m_File, true);
        else
            m_Reader.Reset();
    }
    else if (name == "AutoReorder")
        m_AutoReorder = value.ToLong() != 0;
    else if (name == "ColorSpec")
        m_ColorSpec = value;
    else if (name == "MarkFile")
        m_MarkFile = value == "1";
    else
        VH_THROW(VhArgErr);
}

void MeasCoLoad::SetParameters(const VhCommMessage&)
{
    VH_THROW(VhArgErr);
}

VhString MeasCoLoad::GetOption(const VhString& name)
{
    if ((name == "ColorSpecs" || name == "MeasConds") && m_Reader.HasColorSpecs())
        return m_Reader.GetColorSpecList();
    return VhString();
}

bool MeasCoLoad::IsReady()
{
    return !m_File.GetFileName().IsEmpty() && IsLoadableKind(m_File.GetFileKind());
}

MeasCoData MeasCoLoad::Run(const MeasCoData& list, VhProgress*)
{
    MeasCoData result(list);
    const int32_t kind = m_File.GetFileKind();
    if (kind == VhFileKindMMD)
        result = LoadMultiMeasurementFile(result);
    else if (kind == VhFileKindCxF)
        result = LoadCxFColorSpecs(result);
    else
    {
        VhColorChart chart;
        // Pasted text wins over a file name, but only for kinds other than MMD and CxF, which were
        // handled above.
        if (!m_DataText.IsEmpty())
            chart.ReadText(m_DataText, 0);
        else if (!m_File.GetFileName().IsEmpty())
            VhReadChartFile(chart, m_File);
        else
            VH_THROW(VhArgErr);
        result = AddChart(result, chart);
    }
    // The file is used up by the run, so the next load needs a new AddFile. If reading throws,
    // this is not reached and the choice stays.
    m_File = VhFileSpec();
    // AddChart appends its sets unselected, and only the last one is marked here, even when the
    // file gave several. Marking it also makes it the current set.
    result.Select(result.GetCount() - 1, m_MarkFile);
    return result;
}

MeasCoData MeasCoLoad::LoadMultiMeasurementFile(const MeasCoData& list)
{
    return AddMultiMeasurementText(list, VhReadWholeFile(m_File));
}

MeasCoData MeasCoLoad::AddMultiMeasurementText(const MeasCoData& list, const VhString& text)
{
    static const VhString nameStart("<source_longname>");
    static const VhString nameEnd("</source_longname>");
    static const VhString blockStart("<catch_IS12642>");
    static const VhString blockEnd("</catch_IS12642>");
    MeasCoData result(list);
    int32_t position = 0;
    for (;;)
    {
        // Each block needs four markers in this order, and each search starts behind the marker
        // found before it. The first one missing ends the loop, so a cut-off file still gives the
        // complete blocks ahead of the cut.
        const int32_t p1 = text.Find(nameStart, position);
        if (p1 < 0) break;
        const int32_t p2 = text.Find(nameEnd, p1 + nameStart.Length());
        if (p2 < 0) break;
        const int32_t p3 = text.Find(blockStart, p2 + nameEnd.Length());
        if (p3 < 0) break;
        const int32_t p4 = text.Find(blockEnd, p3 + blockStart.Length());
        if (p4 < 0) break;
        // Moved on before the block is read: after a failure the loop goes on with the next block
        // instead of meeting the same one for ever.
        position = p4;
        // The name start marker has 17 characters, so found at 100 it puts the name at 117, and an
        // end marker at 125 leaves 8 characters.
        const int32_t nameFrom = p1 + nameStart.Length();
        const VhString longName = text.Mid(nameFrom, p2 - nameFrom);
        const int32_t blockFrom = p3 + blockStart.Length();
        // A block that cannot be read, or that AddChart rejects for having no data, costs only
        // itself. As result is assigned last, the sets added before it are kept.
        try
        {
            VhColorChart chart;
            chart.ReadText(text.Mid(blockFrom, p4 - blockFrom), VhFileKindText);
            VhFileSpec spec(m_File);
            // The kind first: it would give the name the text extension.
            spec.SetFileKind(VhFileKindText);
            spec.SetFileName(m_File.GetBaseName() + " (" + longName + ")");
            chart.SetFileSpec(spec);
            result = AddChart(result, chart);
        }
        catch (const VhError& error)
        {
            VhDebugPrintf(11, "Skipped measurement block \"%s\" of %s: %s", longName.CStr(),
                          m_File.GetPath().CStr(), error.GetText());
        }
    }
    return result;
}

MeasCoData MeasCoLoad::LoadCxFColorSpecs(const MeasCoData& list)
{
    // "all" takes every specification, any other text is taken as the description of one, and with
    // no choice FirstMeasuredColorSpec decides.
    std::vector<VhString> descriptions;
    if (m_ColorSpec == "all")
        for (int32_t i = 0; i < m_Reader.GetColorSpecCount(); ++i)
            descriptions.push_back(m_Reader.GetColorSpecDescription(i));
    else if (!m_ColorSpec.IsEmpty())
        descriptions.push_back(m_ColorSpec);
    else if (m_Reader.HasColorSpecs())
        descriptions.push_back(FirstMeasuredColorSpec());
    MeasCoData result(list);
    if (descriptions.empty())
    {
        // A file without colour values fails as any file without data.
        VhColorChart empty;
        // AddChart throws for a chart without blocks and puts this path into the message.
        empty.SetFileSpec(m_File);
        result = AddChart(result, empty);
    }
    for (const VhString& description : descriptions)
    {
        // The description is itself a small table in text form. For a file Job, Name M1 and Model
        // X give Job-M1-X, and without a model Job-M1.
        VhDataBase summary;
        summary.ReadFromText(description);
        const VhString name = summary.GetString("Name", "");
        const VhString model = summary.GetString("Model", "");
        VhColorChart chart = ReadCxFColorSpec(description);
        VhFileSpec spec(m_File);
        spec.SetBaseName(m_File.GetBaseName() + "-" + name + (model.IsEmpty() ? "" : "-" + model));
        chart.SetFileSpec(spec);
        result = AddChart(result, chart);
    }
    // Reader and choice are cleared together, as a description belongs to the file it was listed
    // from.
    m_Reader.Reset();
    m_ColorSpec = VhString();
    return result;
}

// Without a choice, as for a chart file: the first specification that gives measured colours,
// else the first of all. The log says which.
VhString MeasCoLoad::FirstMeasuredColorSpec()
{
    const int32_t count = m_Reader.GetColorSpecCount();
    int32_t chosen = -1;
    for (int32_t i = 0; i < count && chosen < 0; ++i)
    {
        // This moves the reader's selection, and the search may end on another specification than
        // the one returned. ReadCxFColorSpec therefore selects again.
        m_Reader.SelectColorSpec(m_Reader.GetColorSpecDescription(i));
        const VhRefArray<VhMatrix> blocks = m_Reader.GetMatrices();
        for (int32_t b = 0; b < blocks.GetCount() && chosen < 0; ++b)
            if (VhIsCIEColorType(blocks.GetAt(b).GetType())) chosen = i;
    }
    // Index 0 must exist, which the caller has made sure of with HasColorSpecs.
    if (chosen < 0) chosen = 0;
    const VhString description = m_Reader.GetColorSpecDescription(chosen);
    VhDataBase summary;
    summary.ReadFromText(description);
    VhString named;
    for (int32_t i = 0; i < summary.GetCount(); ++i)
        named += (i > 0 ? ", " : "") + summary.GetKeyAt(i) + " " + summary.GetValueAt(i);
    VhDebugPrintf(VhDebugColorCharts, "No colour specification chosen for %s: loaded %d of %d (%s)",
                  m_File.GetPath().CStr(), chosen + 1, count, named.CStr());
    return description;
}

VhColorChart MeasCoLoad::ReadCxFColorSpec(const VhString& description)
{
    // Must come first, since the matrices and keywords fetched below are those of the selected
    // specification.
    m_Reader.SelectColorSpec(description);
    VhColorChart chart;
    VhRefArray<VhMatrix> blocks = m_Reader.GetMatrices();
    for (int32_t i = 0; i < blocks.GetCount(); ++i)
        chart.AddData(blocks[i], false);
    chart.MergeKeywords(&m_Reader.GetKeywords());
    return chart;
}

void MeasCoLoad::Reorder(VhColorChart& chart, VhMatrix& device, VhMatrix& measured,
                         std::vector<VhMatrix>& others)
{
    // True ends the search, for instance because the patches already stand in the reference's
    // order or have just been put in it. False leaves all data as it was, ready for the next
    // reference.
    auto tryReference = [&](const VhMatrix& reference, int32_t rowLength)
    {
        if (reference.GetCols() == 0 || VhMatricesMatchWithin(device, reference, kReorderLimit))
            return true;
        // The unordered match is asked in both directions: a set with white and red is contained
        // in a reference with white, red and cyan, but not the other way round. The reference may
        // have more columns than the set, but not fewer.
        if (reference.GetCols() < device.GetCols() ||
            !VhMatricesMatchUnordered(device, reference, kReorderLimit) ||
            !VhMatricesMatchUnordered(reference, device, kReorderLimit))
            return false;
        // The ordering works on copies because every other block below is matched from the old
        // device order. Writing to device here would pair those blocks with the wrong patches.
        VhMatrix newDevice = device, newMeasured = measured;
        VhMatchPatchesToList(newDevice, newMeasured, reference, kReorderLimit);
        // The same device values give every other block the same order.
        std::vector<VhMatrix> reordered;
        for (const VhMatrix& other : others)
        {
            if (other.GetCols() != device.GetCols()) continue;
            VhMatrix otherDevice = device, block = other;
            VhMatchPatchesToList(otherDevice, block, reference, kReorderLimit);
            reordered.push_back(block);
        }
        others = reordered;
        device = newDevice;
        measured = newMeasured;
        // The old row length belonged to the old order, so the reference's own replaces it.
        chart.SetKeywordNumberById(kRowLengthKeyword, rowLength);
        return true;
    };
    for (const int32_t number : kReferenceCharts)
    {
        VhMatrix reference;
        int32_t rowLength = 0;
        VhMakePredefinedChart(reference, number, &rowLength);
        if (tryReference(reference, rowLength)) return;
    }
    VhMatrix reference;
    int32_t rowLength = 0;
    // Tried last, after the built-in charts; if it does not fit either, the set keeps the order it
    // was read in.
    if (ReadTC288(reference, rowLength)) tryReference(reference, rowLength);
}

MeasCoData MeasCoLoad::AddChart(const MeasCoData& list, const VhColorChart& input)
{
    if (input.GetBlockCount() == 0)
        throw VhError(VhMissingICCTag,
                      ("Missing ICC Tag Error: %PATH%=" + input.GetFileSpec().GetPath()).CStr(),
                      "MeasCoLoad", __LINE__);
    VhColorChart chart(input);
    MeasCoData result(list);
    VhMatrix device = chart.GetData(VhColorClassDevice);
    VhMatrix measured;
    // Spectra are preferred over Lab, and only without both does any other measurement in the CIE
    // class serve.
    if (chart.FindDataType(VhColorTypeRefl) != 0)
        measured = chart.GetData(VhColorTypeRefl);
    else if (chart.FindDataType(VhColorTypeLab) != 0)
        measured = chart.GetData(VhColorTypeLab);
    else
        measured = chart.GetData(VhColorClassCIE);
    // The other blocks stay with the set, so that saving it again loses nothing it was read
    // with; the corrections work on the measurements and replace the whole class.
    std::vector<VhMatrix> others;
    std::vector<VhColorType> types;
    // The types are noted now and removed later, since removing blocks during this walk would
    // shift the indices.
    for (int32_t i = 0; i < chart.GetBlockCount(); ++i)
    {
        const VhMatrix block = chart.GetBlock(i);
        types.push_back(block.GetType());
        if (block.GetType() != device.GetType() && block.GetType() != measured.GetType())
            others.push_back(block);
    }
    // Holding the Alt key during the load keeps the patches in file order, as does turning
    // AutoReorder off.
    if (m_AutoReorder && device.GetCols() > 0 && measured.GetCols() > 0 &&
        !VhSystem::IsKeyDown(VhKeyAlt))
        Reorder(chart, device, measured, others);
    if (measured.GetType() == VhColorTypeXYZ && LargestY(measured) <= kLargestReflectiveY)
    {
        // A largest Y of 95 takes this branch, one of 300 stays XYZ. The XYZ block was left out of
        // others as the main measurement, so it is put back there, at the front, or it would be
        // lost.
        others.insert(others.begin(), measured);
        measured = VhConvertColorMatrix(VhColorTypeLab, measured);
    }
    // All old blocks go before any is added again: the calls below add without replacing. The new
    // order is device values, main measurement, then the rest.
    for (const VhColorType type : types)
        chart.RemoveData(0, type);
    if (device.GetCols() > 0) chart.AddData(device, false);
    if (measured.GetCols() > 0) chart.AddData(measured, false);
    for (const VhMatrix& other : others)
        chart.AddData(other, false);
    if (chart.GetBlockCount() > 0) result.Add(chart, false);
    return result;
}
