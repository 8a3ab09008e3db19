#include "PDFDoc.h"
#include "PDFError.h"

#include "VhStream.h"

#include <map>
#include <utility>

namespace
{

// One deep copy into a document. It remembers the objects it has copied, so a reference back into
// them (a page's Parent) ends, and an object reached along several paths is copied once.
class PDFObjectCopier
{
public:
    PDFObjectCopier(PDFDoc& target, bool follow, bool strict, bool loadData)
        : m_Target(target), m_Follow(follow), m_Strict(strict), m_LoadData(loadData)
    {
    }

    PDFObj Copy(const PDFObj& value, bool keepDirect)
    {
        if (!value.IsRef()) return CopyValue(value);
        if (!m_Follow) return value;
        if (m_Strict && !value.Exists())
            VhThrowPDFError(PDFErrObjectMissing,
                            VhString::Format("Object Nr. %d", value.GetObjectNumber()));
        if (keepDirect) return CopyValue(value.Fetch());
        const Key key(value.GetDoc(), value.GetObjectNumber());
        const auto done = m_Done.find(key);
        if (done != m_Done.end()) return done->second;
        // The number is taken before the contents are copied, so references back to it find it.
        const PDFObj ref = m_Target.AddObject(PDFObj());
        m_Done.emplace(key, ref);
        const PDFObj copy = CopyValue(value.Fetch());
        m_Target.AddObject(copy, ref.GetObjectNumber(), ref.GetGeneration());
        m_Target.SetObjectModified(ref.GetObjectNumber(), true);
        return ref;
    }

private:
    using Key = std::pair<const PDFDoc*, int32_t>;

    PDFObj CopyValue(const PDFObj& value)
    {
        switch (value.GetType())
        {
        case PDFObjString:
        {
            VhString bytes;
            value.GetString(bytes);
            PDFObj copy = m_Target.NewString(false, bytes);
            copy.SetHexString(value.IsHexString());
            return copy;
        }
        case PDFObjArray:
            return CopyArray(value);
        case PDFObjDict:
            return CopyDict(value);
        case PDFObjStream:
            return CopyStream(value);
        case PDFObjName:
            return Rename(value);
        default:
            return value;
        }
    }

    PDFObj CopyArray(const PDFObj& array)
    {
        PDFObj copy = m_Target.NewArray(false, array.ArrayCount());
        try
        {
            for (int32_t i = 0; i < array.ArrayCount(); ++i)
                Place(copy, nullptr, Copy(array.ArrayGet(i), false));
        }
        catch (...)
        {
            copy.Free(true);
            throw;
        }
        return copy;
    }

    PDFObj CopyDict(const PDFObj& dict)
    {
        PDFObj copy = m_Target.NewDict(false);
        try
        {
            for (int32_t i = dict.DictBegin(); dict.DictValid(i); i = dict.DictNext(i))
                Place(copy, m_Target.InternName(dict.DictKeyAt(i)),
                      Copy(dict.DictValueAt(i), false));
        }
        catch (...)
        {
            copy.Free(true);
            throw;
        }
        return copy;
    }

    // Names of a read document die with it, so the copy takes its own.
    PDFObj Rename(const PDFObj& name)
    {
        PDFObj copy = PDFObj::NewName(m_Target.InternName(name.GetName()), name.HasSlash());
        copy.SetDoc(&m_Target);
        return copy;
    }

    // Puts a fresh copy into its container (an array without key), freeing it when that fails.
    static void Place(PDFObj& container, const char* key, PDFObj value)
    {
        try
        {
            if (key)
                container.DictSet(key, value, false);
            else
                container.ArrayAppend(value);
        }
        catch (...)
        {
            if (!value.IsRef()) value.Free(true);
            throw;
        }
    }

    // The bytes are taken as stored, so the copied stream keeps its filters and needs no re-encoding.
    PDFObj CopyStream(const PDFObj& stream)
    {
        PDFObj dict = Copy(stream.GetStreamDict(), true);
        try
        {
            VhStream* data = stream.OpenStream(PDFStreamRaw, 0);
            const PDFObj copy =
                m_Target.NewStream(false, data, true, 0, stream.IsStreamEncoded(), dict, false,
                                   stream.GetStreamCreatorValue(), m_LoadData);
            // The copy keeps the dictionary, so it stays as distrusted as its original.
            if (stream.IsStreamFromFile()) copy.SetStreamFromFile();
            return copy;
        }
        catch (...)
        {
            dict.Free(true);
            throw;
        }
    }

    PDFDoc& m_Target;
    bool m_Follow;
    bool m_Strict;
    bool m_LoadData;
    std::map<Key, PDFObj> m_Done;
};

} // namespace

PDFObj PDFDoc::CopyObject(const PDFObj& value, bool follow, bool keepDirect, bool strict,
                          bool loadData)
{
    return PDFObjectCopier(*this, follow, strict, loadData).Copy(value, keepDirect);
}
