#include "PDFComplexObject.h"
#include "PDFDoc.h"
#include "PDFError.h"
#include "PDFObj.h"

#include "VhError.h"

PDFDictRecord& PDFObj::DictRecord() const
{
    const PDFObj dict = AsType(PDFObjDict);
    auto* record = static_cast<PDFDictRecord*>(dict.RecordPointer());
    if (!record) VhThrowPDFError(PDFErrBadParm, "pdfErrBadParm");
    return *record;
}

PDFArrayRecord& PDFObj::ArrayRecord() const
{
    const PDFObj array = AsType(PDFObjArray);
    auto* record = static_cast<PDFArrayRecord*>(array.RecordPointer());
    if (!record) VhThrowPDFError(PDFErrBadParm, "pdfErrBadParm");
    return *record;
}

PDFStreamRecord& PDFObj::StreamRecord() const
{
    const PDFObj stream = AsType(PDFObjStream);
    auto* record = static_cast<PDFStreamRecord*>(stream.RecordPointer());
    if (!record) VhThrowPDFError(PDFErrBadParm, "pdfErrBadParm");
    return *record;
}

int32_t PDFObj::DictCount() const
{
    return DictRecord().entries.GetCount();
}

bool PDFObj::DictValid(int32_t position) const
{
    return position >= 0 && position < DictCount();
}

const char* PDFObj::DictKeyAt(int32_t position) const
{
    return DictRecord().entries.GetKeyAt(position);
}

PDFObj PDFObj::DictValueAt(int32_t position) const
{
    return DictRecord().entries.GetValueAt(position);
}

const char* PDFObj::DocumentKey(const char* key) const
{
    PDFDoc* doc = AsType(PDFObjDict).GetDoc();
    return doc ? doc->CanonicalName(key) : key;
}

bool PDFObj::DictHasKey(const char* key) const
{
    const auto& entries = DictRecord().entries;
    return entries.FindKey(key) >= 0 || entries.FindKey(DocumentKey(key)) >= 0;
}

PDFObj PDFObj::DictLookup(const char* key) const
{
    const auto& entries = DictRecord().entries;
    int32_t i = entries.FindKey(key);
    if (i < 0) i = entries.FindKey(DocumentKey(key));
    return i >= 0 ? entries.GetValueAt(i) : PDFObj();
}

int32_t PDFObj::DictGetInt(const char* key, int32_t defaultValue) const
{
    const PDFObj value = DictLookup(key);
    return value.IsNull() ? defaultValue : value.GetInt();
}

const char* PDFObj::DictGetName(const char* key, const char* defaultValue) const
{
    const PDFObj value = DictLookup(key);
    return value.IsNull() ? defaultValue : value.GetName();
}

void PDFObj::CheckNotAncestor(const PDFObj& value) const
{
    const int32_t type = value.GetType();
    if ((type != PDFObjDict && type != PDFObjArray) || !value.RecordPointer()) return;
    // The containers from this one up to its indirect object: none of them may go inside.
    for (PDFObj holder = *this; holder.GetType() != PDFObjNull && !holder.IsRef();)
    {
        if (holder.RecordPointer() == value.RecordPointer())
            VhThrowPDFError(PDFErrInvalidObj, "pdfErrInvalidObj");
        if (holder.GetType() == PDFObjDict && holder.RecordPointer())
            holder = static_cast<PDFDictRecord*>(holder.RecordPointer())->owner;
        else if (holder.GetType() == PDFObjArray && holder.RecordPointer())
            holder = static_cast<PDFArrayRecord*>(holder.RecordPointer())->owner;
        else
            break;
    }
}

void PDFObj::LetGo(PDFObj old, bool freeOld)
{
    // A reference holds nothing to let go; fetching it would load its object, maybe in the middle
    // of parsing the one that refers to it.
    if (old.IsRef() || old.GetType() == PDFObjNull) return;
    if (freeOld && !old.IsRef())
        old.Free(true);
    else
        old.SetOwner(PDFObj());
}

void PDFObj::DictSet(const char* key, const PDFObj& value, bool freeOld) const
{
    if (!key) VhThrowPDFError(PDFErrBadParm, "pdfErrBadParm");
    key = DocumentKey(key);
    auto& entries = DictRecord().entries;
    const int32_t i = entries.FindKey(key);
    const PDFObj old = i >= 0 ? entries.GetValueAt(i) : PDFObj();
    if (old.IsSame(value)) return;
    value.CheckUnowned();
    CheckNotAncestor(value);
    if (value.GetType() == PDFObjNull)
        entries.Remove(key);
    else
        entries.GetOrAdd(key) = value;
    // The old value goes only once the new one is in, so a failure leaves the entry as it was.
    LetGo(old, freeOld);
    value.SetOwner(*this);
    SetModified(true);
}

void PDFObj::DictRemove(const char* key, bool freeOld) const
{
    auto& entries = DictRecord().entries;
    if (entries.FindKey(key) < 0) key = DocumentKey(key);
    const int32_t i = entries.FindKey(key);
    if (i >= 0)
    {
        const PDFObj old = entries.GetValueAt(i);
        entries.Remove(key);
        LetGo(old, freeOld);
    }
    SetModified(true);
}

int32_t PDFObj::ArrayCount() const
{
    return ArrayRecord().count;
}

PDFObj PDFObj::ArrayGet(int32_t index) const
{
    return ArrayRecord().Get(index);
}

void PDFObj::ArrayAppend(const PDFObj& value) const
{
    PDFArrayRecord& array = ArrayRecord();
    value.CheckUnowned();
    CheckNotAncestor(value);
    array.Set(array.count, value);
    value.SetOwner(*this);
    SetModified(true);
}

void PDFObj::ArraySet(int32_t index, const PDFObj& value, bool freeOld) const
{
    PDFArrayRecord& array = ArrayRecord();
    if (index < 0) VH_THROW(VhIndexError);
    const PDFObj old = array.Get(index);
    if (old.IsSame(value)) return;
    value.CheckUnowned();
    CheckNotAncestor(value);
    array.Set(index, value);
    LetGo(old, freeOld);
    value.SetOwner(*this);
    SetModified(true);
}

VhStream* PDFObj::OpenStream(int32_t mode, int32_t flags) const
{
    return StreamRecord().Open(mode, flags);
}

void PDFObj::WriteStreamData(VhStream* output, bool encode, int32_t flags) const
{
    const PDFStreamRecord& stream = StreamRecord();
    if (!output) VhThrowPDFError(PDFErrBadParm, "pdfErrBadParm");
    stream.WriteData(*output, encode, flags);
}

void PDFObj::SetStreamFromFile() const
{
    StreamRecord().SetFromFile();
}

bool PDFObj::IsStreamFromFile() const
{
    return StreamRecord().IsFromFile();
}

void PDFObj::SetStreamCryptRef(const PDFObj& ref) const
{
    StreamRecord().SetCryptRef(ref);
}

bool PDFObj::IsStreamEncoded() const
{
    return StreamRecord().IsEncoded();
}

int32_t PDFObj::GetStreamCreatorValue() const
{
    return StreamRecord().GetCreatorValue();
}
