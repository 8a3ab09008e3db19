/*
 * Builds and reads PDF values packed into a type word, a payload and a document pointer. Scalars
 * sit in the payload itself, while strings, dictionaries, arrays and streams are heap records that
 * all copies of the value share. Reading usually resolves references through the document first:
 * Fetch goes one level, ResolveChain to the end. Nested dictionaries and arrays carry a link to
 * their container, along which SetModified climbs until it meets a reference whose document can
 * record the change.
 */
#include "PDFObj.h"

#include "PDFComplexObject.h"
#include "PDFDoc.h"
#include "PDFError.h"

#include "VhError.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

namespace
{

// Layout of the type word: bits 0-15 hold the generation of a reference, 16-20 the type, 21 the
// slash of a name, and 22-31 the decimals of a real plus one.
constexpr int32_t kTypeShift = 16;
constexpr uint32_t kSlashBit = 1u << 21;
constexpr int32_t kDecimalsShift = 22;
// The field has ten bits, and the largest number stored in it is 1021 + 1 = 1022.
constexpr int32_t kMaxDecimals = 1021;

uint32_t TypeWord(int32_t type)
{
    return static_cast<uint32_t>(type & 0x1F) << kTypeShift;
}

} // namespace

const char* PDFTypeName(int32_t type)
{
    switch (type)
    {
    case PDFObjNull:
        return "null";
    case PDFObjInt:
        return "int";
    case PDFObjReal:
        return "real";
    case PDFObjBool:
        return "bool";
    case PDFObjName:
        return "name";
    case PDFObjString:
        return "string";
    case PDFObjDict:
        return "dict";
    case PDFObjArray:
        return "array";
    case PDFObjStream:
        return "stream";
    case PDFObjRef:
        return "ref";
    default:
        return "?";
    }
}

PDFObj PDFObj::NewInt(int32_t value)
{
    // The cast to 32 unsigned bits keeps the upper half of the payload zero: -1 is stored as
    // 0xFFFFFFFF. Equal ints therefore have equal payloads, which IsSame and Equals depend on.
    return PDFObj(TypeWord(PDFObjInt), static_cast<uint32_t>(value), nullptr);
}

PDFObj PDFObj::NewReal(float value)
{
    return PDFObj(TypeWord(PDFObjReal), std::bit_cast<uint32_t>(value), nullptr);
}

PDFObj PDFObj::NewReal(float value, int32_t decimals)
{
    // A zero field means that no decimals were given, so the count is stored one higher: 2
    // decimals become 3, and GetRealDecimals takes the one off again. A real made without decimals
    // thus reads back as -1.
    const uint32_t field = static_cast<uint32_t>(std::clamp(decimals, 0, kMaxDecimals) + 1);
    return PDFObj(TypeWord(PDFObjReal) | (field << kDecimalsShift), std::bit_cast<uint32_t>(value),
                  nullptr);
}

int32_t PDFObj::GetRealDecimals() const
{
    if (GetType() != PDFObjReal) return -1;
    return static_cast<int32_t>(m_TypeWord >> kDecimalsShift) - 1;
}

PDFObj PDFObj::NewBool(bool value)
{
    return PDFObj(TypeWord(PDFObjBool), value ? 1 : 0, nullptr);
}

PDFObj PDFObj::NewName(const char* name, bool slash)
{
    if (!name) VhThrowPDFError(PDFErrBadParm, "pdfErrBadParm");
    // Only the pointer is kept, so the text must outlive the value and its copies.
    return PDFObj(TypeWord(PDFObjName) | (slash ? kSlashBit : 0), reinterpret_cast<uintptr_t>(name),
                  nullptr);
}

PDFObj PDFObj::NewString(const char* bytes, int32_t length)
{
    // Any negative length, not just -1, reads up to the NUL.
    if (length < 0) return NewString(VhString(bytes));
    if (!bytes && length > 0) VhThrowPDFError(PDFErrBadParm, "pdfErrBadParm");
    return NewString(VhString(bytes, length, true));
}

PDFObj PDFObj::NewString(const VhString& bytes)
{
    try
    {
        return FromRecord(PDFObjString, new PDFStringRecord{bytes, false});
    }
    catch (const std::bad_alloc&)
    {
        VhThrowPDFError(PDFErrNoMemory, "pdfErrNoMemory");
    }
}

PDFObj PDFObj::NewArray(int32_t capacity)
{
    try
    {
        return FromRecord(PDFObjArray, new PDFArrayRecord(capacity));
    }
    catch (const std::bad_alloc&)
    {
        VH_THROW(VhMemFullErr);
    }
}

PDFObj PDFObj::NewDict(int32_t)
{
    try
    {
        return FromRecord(PDFObjDict, new PDFDictRecord);
    }
    catch (const std::bad_alloc&)
    {
        VhThrowPDFError(PDFErrNoMemory, "pdfErrNoMemory");
    }
}

PDFObj PDFObj::NewStream(VhStream* source, bool adopt, int64_t position, bool encoded,
                         const PDFObj& dict, int32_t creatorValue, bool copy)
{
    PDFStreamRecord* record = nullptr;
    try
    {
        record = new PDFStreamRecord(source, adopt, position, encoded, dict, creatorValue, copy);
    }
    catch (const std::bad_alloc&)
    {
        VhThrowPDFError(PDFErrNoMemory, "pdfErrNoMemory");
    }
    PDFObj stream = FromRecord(PDFObjStream, record);
    // The dictionary sits in the stream, so it cannot be placed anywhere else as well.
    record->GetDict().SetOwner(stream);
    return stream;
}

PDFObj PDFObj::NewRef(int32_t number, int32_t generation, PDFDoc* doc)
{
    if (number < 0) VhThrowPDFError(PDFErrInvalidObj, "pdfErrInvalidObj");
    return PDFObj(TypeWord(PDFObjRef) | (static_cast<uint32_t>(generation) & 0xFFFF),
                  static_cast<uint32_t>(number), doc);
}

PDFObj PDFObj::FromRecord(int32_t type, const void* record)
{
    return PDFObj(TypeWord(type), reinterpret_cast<uintptr_t>(record), nullptr);
}

// The left shift by 11 pushes out the slash and decimals bits and puts bit 20 at the sign; the
// right shift by 27 then brings the field down with its sign. A field of 15 gives 15, one of 31
// gives -1.
int32_t PDFObj::GetType() const
{
    // Bits 16-20 as a signed field.
    return static_cast<int32_t>(m_TypeWord << 11) >> 27;
}

bool PDFObj::HasSlash() const
{
    return GetType() == PDFObjName && (m_TypeWord & kSlashBit) != 0;
}

bool PDFObj::IsKeyword(const char* word) const
{
    // The type is tested unresolved, so a reference to a name is no keyword. The test also keeps
    // GetName from throwing on other types.
    return GetType() == PDFObjName && !HasSlash() && std::strcmp(GetName(), word) == 0;
}

bool PDFObj::IsSame(const PDFObj& other) const
{
    // The document is not compared: references with the same number and generation match whatever
    // documents they belong to.
    return m_TypeWord == other.m_TypeWord && m_Payload == other.m_Payload;
}

PDFObj PDFObj::Fetch() const
{
    if (!IsRef()) return *this;
    // A reference without a document gives null.
    return m_Doc ? m_Doc->GetObject(static_cast<int32_t>(m_Payload)) : PDFObj();
}

PDFObj PDFObj::ResolveChain() const
{
    PDFObj value = *this;
    // A chain longer than its document has numbers comes back to a number it passed.
    int64_t steps = 0;
    while (value.IsRef() && value.m_Doc)
    {
        // On a circle the reference itself is returned, so the type tests of the typed getters
        // fail and they throw instead of looping.
        if (++steps > value.m_Doc->GetXRefTable().GetCount()) return value;
        value = value.Fetch();
    }
    return value;
}

bool PDFObj::IsNull() const
{
    return Fetch().GetType() == PDFObjNull;
}

bool PDFObj::Exists() const
{
    // A direct value exists even when it is null; a reference exists only if its document says so.
    if (!IsRef()) return true;
    return m_Doc && m_Doc->ObjectExists(static_cast<int32_t>(m_Payload));
}

bool PDFObj::IsName(const char* name) const
{
    const PDFObj value = Fetch();
    if (value.GetType() != PDFObjName) return false;
    if (value.m_Payload == reinterpret_cast<uintptr_t>(name)) return true;
    // A name read from a file may sit in its document's pool under another pointer.
    return value.m_Doc && name &&
           value.m_Payload == reinterpret_cast<uintptr_t>(value.m_Doc->CanonicalName(name));
}

bool PDFObj::IsBool(bool flag) const
{
    const PDFObj value = Fetch();
    return value.GetType() == PDFObjBool && (value.m_Payload & 1) == (flag ? 1u : 0u);
}

bool PDFObj::IsInt(int32_t number) const
{
    const PDFObj value = Fetch();
    return value.GetType() == PDFObjInt && static_cast<int32_t>(value.m_Payload) == number;
}

bool PDFObj::GetBool() const
{
    const PDFObj value = ResolveChain();
    if (value.GetType() != PDFObjBool)
        VhThrowPDFError(PDFErrExpectedBoolean, "pdfErrExpectedBoolean");
    return (value.m_Payload & 1) != 0;
}

int32_t PDFObj::GetInt() const
{
    const PDFObj value = ResolveChain();
    if (value.GetType() == PDFObjInt) return static_cast<int32_t>(value.m_Payload);
    if (value.GetType() == PDFObjReal)
    {
        const double rounded =
            double(std::bit_cast<float>(static_cast<uint32_t>(value.m_Payload))) + 0.5;
        // Outside these bounds (or NaN) the conversion would be undefined.
        if (rounded > -2147483649.0 && rounded < 2147483648.0) return static_cast<int32_t>(rounded);
    }
    // A real out of range ends here just like a value of another type.
    VhThrowPDFError(PDFErrExpectedNumber, "pdfErrExpectedNumber");
}

double PDFObj::GetReal() const
{
    const PDFObj value = ResolveChain();
    if (value.GetType() == PDFObjReal)
        return std::bit_cast<float>(static_cast<uint32_t>(value.m_Payload));
    // The cast back to int32_t restores the sign: the payload 0xFFFFFFFF gives -1, not 4294967295.
    if (value.GetType() == PDFObjInt) return static_cast<int32_t>(value.m_Payload);
    VhThrowPDFError(PDFErrExpectedNumber, "pdfErrExpectedNumber");
}

const char* PDFObj::GetName() const
{
    const PDFObj value = ResolveChain();
    if (value.GetType() != PDFObjName) VhThrowPDFError(PDFErrExpectedName, "pdfErrExpectedName");
    return static_cast<const char*>(value.RecordPointer());
}

int32_t PDFObj::GetObjectNumber() const
{
    if (!IsRef()) VhThrowPDFError(PDFErrInvalidObj, "pdfErrInvalidObj");
    return static_cast<int32_t>(m_Payload);
}

int32_t PDFObj::GetGeneration() const
{
    if (!IsRef()) VhThrowPDFError(PDFErrInvalidObj, "pdfErrInvalidObj");
    // The 16 bits are read as signed, so a generation set to 65535 comes back as -1.
    return static_cast<int16_t>(m_TypeWord & 0xFFFF);
}

void PDFObj::SetObjectNumber(int32_t number)
{
    if (!IsRef() || number < 0) VhThrowPDFError(PDFErrInvalidObj, "pdfErrInvalidObj");
    // Changes this value only; other copies of the reference keep the old number.
    m_Payload = static_cast<uint32_t>(number);
}

void PDFObj::SetGeneration(int32_t generation)
{
    if (!IsRef()) VhThrowPDFError(PDFErrInvalidObj, "pdfErrInvalidObj");
    // Only the low half is replaced. The type lies above it and must survive, or the value would
    // stop being a reference.
    m_TypeWord = (m_TypeWord & 0xFFFF0000u) | (static_cast<uint32_t>(generation) & 0xFFFF);
}

// Hands out the shared record itself, so a change made through one copy shows in all of them. A
// freed string has a null payload and is refused here.
PDFStringRecord& PDFObj::StringRecord() const
{
    const PDFObj value = Fetch();
    if (value.GetType() != PDFObjString) ThrowTypeError(PDFObjString);
    auto* record = static_cast<PDFStringRecord*>(value.RecordPointer());
    if (!record) VhThrowPDFError(PDFErrBadParm, "pdfErrBadParm");
    return *record;
}

namespace
{
// The bytes, unless they are cipher text and no save of their document asks for them.
const VhString& ReadableBytes(const PDFObj& value, const PDFStringRecord& record)
{
    const PDFDoc* doc = value.Fetch().GetDoc();
    // The lock is enforced by the document, so a locked string whose value carries no document is
    // returned as it is.
    if (record.locked && doc && !doc->IsSaving()) doc->ThrowLocked();
    return record.bytes;
}
} // namespace

void PDFObj::GetString(VhString& bytes) const
{
    bytes = ReadableBytes(*this, StringRecord());
}

void PDFObj::SetString(const VhString& bytes) const
{
    PDFStringRecord& record = StringRecord();
    record.bytes = bytes;
    // A lock left from earlier cipher text has to go, or GetString would refuse the new plain
    // bytes.
    record.locked = false;
}

void PDFObj::LockString() const
{
    StringRecord().locked = true;
}

int32_t PDFObj::StringLength() const
{
    const PDFObj value = Fetch();
    if (value.GetType() != PDFObjString) ThrowTypeError(PDFObjString);
    const auto* record = static_cast<const PDFStringRecord*>(value.RecordPointer());
    // Unlike StringRecord this takes a null record as length 0. The lock is not consulted, so a
    // locked string gives the length of its cipher text.
    return record ? record->bytes.Length() : 0;
}

char* PDFObj::CopyStringTo(char* buffer, int32_t size) const
{
    const PDFStringRecord& record = StringRecord();
    // The type was checked above, so a wrong type throws even without a buffer. When there is no
    // room nothing is written, not even the NUL, and a locked string does not throw.
    if (!buffer || size <= 0) return buffer;
    const VhString& bytes = ReadableBytes(*this, record);
    int32_t n = bytes.Length();
    // With size 5 and a string of 10 bytes, 4 are copied and the NUL goes to index 4. Bytes are
    // copied by count, so a NUL inside the string does not end the copy.
    if (n > size - 1) n = size - 1;
    for (int32_t i = 0; i < n; ++i)
        buffer[i] = bytes.CStr()[i];
    buffer[n] = 0;
    return buffer;
}

bool PDFObj::IsHexString() const
{
    return StringRecord().hex;
}

void PDFObj::SetHexString(bool hex) const
{
    StringRecord().hex = hex;
}

PDFObj PDFObj::AsType(int32_t type) const
{
    const PDFObj value = Fetch();
    if (value.GetType() == type) return value;
    // This is the only conversion made; an int does not pass for a real, for instance.
    if (type == PDFObjDict && value.GetType() == PDFObjStream) return value.GetStreamDict();
    ThrowTypeError(type);
}

PDFObj PDFObj::GetStreamDict() const
{
    return StreamRecord().GetDict().Fetch();
}

void PDFObj::ThrowTypeError(int32_t expected) const
{
    // Stays in force for an expected type without an error of its own, such as a reference. Int
    // and real share one number.
    int32_t number = PDFErrInvalidObj;
    switch (expected)
    {
    case PDFObjNull:
        number = PDFErrExpectedNull;
        break;
    case PDFObjInt:
    case PDFObjReal:
        number = PDFErrExpectedNumber;
        break;
    case PDFObjBool:
        number = PDFErrExpectedBoolean;
        break;
    case PDFObjName:
        number = PDFErrExpectedName;
        break;
    case PDFObjString:
        number = PDFErrExpectedString;
        break;
    case PDFObjDict:
        number = PDFErrExpectedDict;
        break;
    case PDFObjArray:
        number = PDFErrExpectedArray;
        break;
    case PDFObjStream:
        number = PDFErrExpectedStream;
        break;
    default:
        break;
    }
    // The type reported as found is the fetched one: a reference to an int reads "int", not "ref".
    VhThrowPDFError(number, VhString::Format("expected %s, not %s", PDFTypeName(expected),
                                             PDFTypeName(Fetch().GetType())));
}

PDFObj PDFObj::Copy(bool follow, bool keepDirect) const
{
    const int32_t type = GetType();
    // The type is tested unresolved, so a reference comes back as it is, even with follow set.
    // Composite values need a document, since it does the copying.
    if (type != PDFObjString && type != PDFObjDict && type != PDFObjArray && type != PDFObjStream)
        return *this;
    if (!m_Doc) VH_THROW(VhPtrInvalid);
    return m_Doc->CopyObject(*this, follow, keepDirect, false, true);
}

bool PDFObj::Equals(const PDFObj& other) const
{
    const PDFObj a = Fetch();
    const PDFObj b = other.Fetch();
    const int32_t typeA = a.GetType();
    const int32_t typeB = b.GetType();
    if (typeA == typeB)
    {
        // Covers equal scalars, the same interned name and a shared record. Past this line only
        // strings are compared by content: two dictionaries in separate records are unequal even
        // with the same entries.
        if (a.m_Payload == b.m_Payload) return true;
        if (typeA != PDFObjString || !a.RecordPointer() || !b.RecordPointer()) return false;
        const VhString& x = static_cast<const PDFStringRecord*>(a.RecordPointer())->bytes;
        const VhString& y = static_cast<const PDFStringRecord*>(b.RecordPointer())->bytes;
        const int32_t n = x.Length();
        if (n != y.Length()) return false;
        for (int32_t i = 0; i < n; ++i)
            if (x.CStr()[i] != y.CStr()[i]) return false;
        return true;
    }
    // An int and a real compare by value, so 2 equals 2.0. Both convert to double without loss.
    if (typeA == PDFObjInt && typeB == PDFObjReal) return a.GetReal() == b.GetReal();
    if (typeA == PDFObjReal && typeB == PDFObjInt) return a.GetReal() == b.GetReal();
    return false;
}

void PDFObj::Free(bool recursive)
{
    void* record = RecordPointer();
    // A second Free on the same value stops here, because the first one cleared its payload.
    if (!record) return;
    switch (GetType())
    {
    case PDFObjString:
        delete static_cast<PDFStringRecord*>(record);
        break;
    case PDFObjDict:
    {
        auto* dict = static_cast<PDFDictRecord*>(record);
        if (recursive)
            for (int32_t i = 0; i < dict->entries.GetCount(); ++i)
            {
                // This is a copy, so Free clears only the copy's payload. The entry itself keeps a
                // stale pointer until the record is deleted below.
                PDFObj value = dict->entries.GetValueAt(i);
                if (!value.IsRef()) value.Free(true);
            }
        delete dict;
        break;
    }
    case PDFObjArray:
    {
        auto* array = static_cast<PDFArrayRecord*>(record);
        if (recursive)
            for (int32_t i = 0; i < array->count; ++i)
            {
                PDFObj value = array->Get(i);
                if (!value.IsRef()) value.Free(true);
            }
        delete array;
        break;
    }
    case PDFObjStream:
    {
        auto* stream = static_cast<PDFStreamRecord*>(record);
        // The dictionary is freed whether or not recursive is set, and before the delete, as the
        // call works on the record.
        stream->FreeDict();
        delete stream;
        break;
    }
    default:
        // Scalars, names and references hold no record; returning here leaves their payload
        // untouched.
        return;
    }
    // Only this copy learns that the record is gone. Other copies still hold the old pointer and
    // must not be used any more.
    m_Payload = 0;
}

// Records the container a dictionary or array sits in; on other types it does nothing. References
// are not resolved, so an object placed by reference keeps the owner it has.
void PDFObj::SetOwner(const PDFObj& owner) const
{
    if (!RecordPointer()) return;
    if (GetType() == PDFObjDict) static_cast<PDFDictRecord*>(RecordPointer())->owner = owner;
    if (GetType() == PDFObjArray) static_cast<PDFArrayRecord*>(RecordPointer())->owner = owner;
}

// Refuses a dictionary or array that already sits in a container, since its record has room for
// one owner only. It has to run before SetOwner; afterwards it would throw for the value just
// placed.
void PDFObj::CheckUnowned() const
{
    if (!RecordPointer()) return;
    PDFObj owner;
    if (GetType() == PDFObjDict) owner = static_cast<PDFDictRecord*>(RecordPointer())->owner;
    if (GetType() == PDFObjArray) owner = static_cast<PDFArrayRecord*>(RecordPointer())->owner;
    if (owner.GetType() != PDFObjNull) VhThrowPDFError(PDFErrInvalidObj, "pdfErrInvalidObj");
}

// Children get this value as owner, not the fetched one. Called on a reference, it makes them
// point to the reference, which is what SetModified needs at the end of its climb.
void PDFObj::AdoptChildren() const
{
    const PDFObj value = Fetch();
    if (!value.RecordPointer()) return;
    if (value.GetType() == PDFObjDict)
    {
        const auto& entries = static_cast<PDFDictRecord*>(value.RecordPointer())->entries;
        for (int32_t i = 0; i < entries.GetCount(); ++i)
            entries.GetValueAt(i).SetOwner(*this);
    }
    else if (value.GetType() == PDFObjArray)
    {
        const auto* array = static_cast<PDFArrayRecord*>(value.RecordPointer());
        for (int32_t i = 0; i < array->count; ++i)
            array->Get(i).SetOwner(*this);
    }
}

void PDFObj::SetModified(bool modified) const
{
    const int32_t type = GetType();
    if (type == PDFObjRef)
    {
        // For an array in a dictionary owned by reference 12, the calls go from array to
        // dictionary to reference, and the document marks object 12.
        if (m_Doc) m_Doc->SetObjectModified(static_cast<int32_t>(m_Payload), modified);
        return;
    }
    // A stream record has no owner, so the climb ends at a stream.
    if (!RecordPointer()) return;
    PDFObj owner;
    if (type == PDFObjDict) owner = static_cast<PDFDictRecord*>(RecordPointer())->owner;
    if (type == PDFObjArray) owner = static_cast<PDFArrayRecord*>(RecordPointer())->owner;
    // A container without an owner ends the climb with nothing marked. The recursion relies on
    // owners never forming a circle.
    if (owner.GetType() != PDFObjNull) owner.SetModified(modified);
}

VhString PDFObj::ToDebugText() const
{
    const PDFObj value = Fetch();
    switch (value.GetType())
    {
    case PDFObjNull:
        return "null";
    case PDFObjInt:
        return VhString::Format("%d", static_cast<int32_t>(value.m_Payload));
    case PDFObjReal:
        return VhString::Format("%f", value.GetReal()).TrimTrailingZeros();
    case PDFObjBool:
        return value.GetBool() ? "true" : "false";
    case PDFObjName:
        return value.GetName();
    case PDFObjString:
    {
        VhString bytes;
        // A string without a record prints as empty text, since GetString would throw on it. A
        // locked string can still make this call throw.
        if (value.RecordPointer()) value.GetString(bytes);
        const int32_t length = bytes.Length();
        VhString text;
        int32_t i = 0;
        // Shows at most 101 bytes, indexes 0 to 100, and stops early at a line break.
        for (; i < length && i <= 100; ++i)
        {
            const auto byte = static_cast<unsigned char>(bytes.CStr()[i]);
            if (byte == '\r' || byte == '\n') break;
            text += byte < 32 || byte > 127 ? '.' : static_cast<char>(byte);
        }
        // Both ways of stopping early leave i below length and earn the dots; a string of exactly
        // 101 bytes without line breaks prints whole.
        if (i < length) text += "...";
        return text;
    }
    case PDFObjDict:
        return VhString::Format("Dict [%d]", value.DictCount());
    case PDFObjArray:
        return VhString::Format("Array [%d]", value.ArrayCount());
    case PDFObjStream:
        return VhString::Format("Stream [%d]", value.DictCount());
    // Should Fetch yield yet another reference, it ends up here, as only one level is resolved.
    default:
        return "Error: Unknown object type";
    }
}
