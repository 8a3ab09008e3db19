/*
 * Opens a PDF file, fills the document's cross-reference table and loads objects through it when
 * they are asked for. The usual way starts at the end of the file, follows the cross-reference
 * sections through their Prev entries and keeps the first definition met for a number. The
 * sequential way reads the file front to back and lets a later definition replace an earlier one.
 * Stored values belong to the table, while values still being read are mostly held by guards that
 * free them on an exception. In the usual way security is set up after the sections and before the
 * remaining objects, because strings are decrypted as an object is loaded.
 */
#include "PDFDoc.h"

#include "PDFError.h"
#include "PDFSecurityHandler.h"
#include "PDFStreamHooks.h"
#include "PDFTools.h"

#include "VhBuffer.h"
#include "VhDebug.h"
#include "VhFilter.h"
#include "VhIntern.h"
#include "VhObjectPtr.h"
#include "VhSeekableStream.h"
#include "VhStream.h"

#include <cstring>
#include <utility>
#include <vector>

namespace
{

// How far back from the end "startxref" may begin.
constexpr int32_t kStartXRefWindows = 1223;
// Object streams held inside object streams, and cross-reference widths.
constexpr int32_t kMaxObjectStreamDepth = 500;
// Eight bytes fill the 64-bit integer a field is gathered in, and they fix the size of the row
// buffer.
constexpr int64_t kMaxFieldWidth = 8;
// The shortest line a cross-reference table entry can take: "0 0 n" and a line end.
constexpr int64_t kMinTableLine = 6;

// Interned once, so that the lookups below need not intern a key each time.
struct ReaderKeys
{
    const char* root = VhIntern("Root", true);
    const char* info = VhIntern("Info", true);
    const char* encrypt = VhIntern("Encrypt", true);
    const char* id = VhIntern("ID", true);
    const char* prev = VhIntern("Prev", true);
    const char* size = VhIntern("Size", true);
    const char* index = VhIntern("Index", true);
    const char* w = VhIntern("W", true);
    const char* type = VhIntern("Type", true);
    const char* subtype = VhIntern("Subtype", true);
    const char* xref = VhIntern("XRef", true);
    const char* objStm = VhIntern("ObjStm", true);
    const char* n = VhIntern("N", true);
    const char* first = VhIntern("First", true);
    const char* catalog = VhIntern("Catalog", true);
    const char* metadata = VhIntern("Metadata", true);
};

// The keys are made on the first call and stay for the life of the process.
const ReaderKeys& K()
{
    static const ReaderKeys keys;
    return keys;
}

// Frees a value read here unless it was handed on.
class ValueGuard
{
public:
    // Takes over the value: from here on nobody else may free it unless Release was called.
    explicit ValueGuard(PDFObj value) : m_Value(value) {}
    ~ValueGuard() { m_Value.Free(true); }
    ValueGuard(const ValueGuard&) = delete;
    ValueGuard& operator=(const ValueGuard&) = delete;

    const PDFObj& Get() const { return m_Value; }
    PDFObj Release()
    {
        // The guard keeps a null value, so its destructor no longer touches what was handed on.
        const PDFObj value = m_Value;
        m_Value = PDFObj();
        return value;
    }

private:
    PDFObj m_Value;
};

// Measures by seeking to the end and puts the position back, so it can be called in the middle of
// parsing.
int64_t StreamSize(VhStream& input)
{
    const int64_t here = input.Tell();
    input.Seek(0, VhSeekFromEnd);
    const int64_t size = input.Tell();
    input.Seek(here, VhSeekStart);
    return size;
}

// The integer of /Prev, also through a reference; -1 ends the chain.
int64_t PrevPosition(const PDFObj& dict)
{
    // A missing Prev, or one that is no integer, ends the chain like a negative position does.
    const PDFObj prev = dict.DictLookup(K().prev).Fetch();
    return prev.GetType() == PDFObjInt ? prev.GetInt() : -1;
}

} // namespace

// Closes the current document before anything else, even if input turns out to be null and the
// call throws. The document holds one reference to the source: the caller's own with adopt,
// otherwise one added here.
void PDFDoc::Open(VhStream* input, bool adopt, bool loadAll, bool sequential)
{
    // The keys exist process-wide before any name of the file is read.
    K();
    Close();
    if (!input) VH_THROW(VhArgErr);
    if (!adopt) input->Retain();
    m_Source = input;
    m_RootNumber = 0;
    if (sequential)
        ScanFile(input);
    else
        ReadFileStructure(loadAll);
    // Reading stores objects through AddObject, as an edit may do, so the flag is cleared last and
    // a freshly opened document counts as unmodified.
    m_Modified = false;
}

// The steps build on each other: header, startxref, the chain of sections, security, and with
// loadAll the objects themselves. The header must stand at the very first byte.
void PDFDoc::ReadFileStructure(bool loadAll)
{
    VhStream& input = *m_Source;
    input.Seek(0, VhSeekStart);
    char header[5] = {};
    uint32_t count = 0;
    input.Read(header, 5, &count);
    if (count < 5) VhThrowPDFError(PDFErrRead, "Read error while trying to read %PDF");
    if (std::memcmp(header, "%PDF-", 5) != 0) VhThrowPDFError(PDFErrNoHeader, "No %PDF");
    std::string version;
    // Takes the text up to the first blank, at most 100 bytes: "%PDF-1.7" and a line end give 1.7.
    while (version.size() < 100)
    {
        uint8_t c = 0;
        input.Read(&c, 1, &count);
        if (count != 1 || c == '\t' || c == '\n' || c == '\r' || c == ' ') break;
        version += static_cast<char>(c);
    }
    m_Version = VhString(version.c_str()).Trim(" ");
    m_RootNumber = 0;

    const int64_t size = StreamSize(input);
    bool found = false;
    // Tries windows of nine bytes, each starting one byte further back, from 10 to 1232 bytes
    // before the end. The startxref nearest the end therefore wins, and the read position is then
    // right behind it, at the number. A shorter file ends the search early.
    for (int32_t j = 1; j <= kStartXRefWindows && !found; ++j)
    {
        if (j + 9 > size) break;
        input.Seek(j + 9, VhSeekFromEnd);
        char window[9] = {};
        input.Read(window, 9, &count);
        if (count < 9) VhThrowPDFError(PDFErrRead, "Read error while searching startxref");
        found = std::memcmp(window, "startxref", 9) == 0;
    }
    if (!found) VhThrowPDFError(PDFErrNoStartXRef, "startxref not found");
    PDFObj position;
    // Read raw, because a position may exceed the 32 bits of an integer object.
    ReadObject(input, position, PDFAnyType, true, true);
    VhString text;
    position.GetString(text);
    position.Free(true);
    m_StartXRef = text.ToInt64();

    m_SectionsRead = 0;
    m_SectionsSeen.clear();
    // Each section returns the position of the one before it. m_SectionsRead is still 0 while the
    // first is read, which is how its trailer is told from the older ones.
    for (int64_t next = m_StartXRef; next >= 0;)
    {
        EnterSection(next);
        input.Seek(next, VhSeekStart);
        next = ReadXRefSection();
        ++m_SectionsRead;
    }
    // Encrypt comes from the first trailer, so this has to wait for the sections. It must come
    // before the loading below, since DecryptObject does nothing until security is initialised.
    InitSecurity();
    if (!loadAll) return;
    const int32_t total = m_XRef.GetCount();
    // Number 0 is skipped, as it never names an object. The source is let go only after the loop;
    // without it LoadObject returns null for objects of the file.
    for (int32_t i = 1; i < total; ++i)
        GetObject(i);
    ReleaseSource();
}

// Keeps the chain finite: sections at 900, 400 and again 900 throw on the third step, because the
// set already holds 900.
void PDFDoc::EnterSection(int64_t position)
{
    if (position < 0 || !m_SectionsSeen.insert(position).second)
        VhThrowPDFError(PDFErrSyntax,
                        VhString::Format("Cross-reference sections lead back to position %lld",
                                         static_cast<long long>(position)));
}

// Tells a table from a stream by the first tokens. For a stream the number, generation and obj are
// consumed here, so ReadXRefStream starts at the dictionary. Returns the position of the next
// section to read, or a negative value at the end.
int64_t PDFDoc::ReadXRefSection()
{
    VhStream& input = *m_Source;
    bool got = false;
    ValueGuard first(ReadValue(input, true, got));
    if (first.Get().IsKeyword("xref")) return ReadXRefTable();
    if (first.Get().GetType() == PDFObjInt)
    {
        ValueGuard second(ReadValue(input, true, got));
        ValueGuard keyword(ReadValue(input, true, got));
        if (second.Get().GetType() == PDFObjInt && keyword.Get().IsKeyword("obj"))
            return ReadXRefStream();
    }
    VhThrowPDFError(PDFErrSyntax, "Expected either xref keyword or XRef stream object");
}

// Reads subsections, each a start and a count followed by its entries, until the keyword trailer.
// The first token of a subsection is read as any type because it may be that keyword.
int64_t PDFDoc::ReadXRefTable()
{
    VhStream& input = *m_Source;
    const int64_t size = StreamSize(input);
    for (;;)
    {
        PDFObj token;
        ReadObject(input, token, PDFAnyType, true, false);
        if (token.IsKeyword("trailer")) break;
        if (token.GetType() == PDFObjString)
        {
            token.Free(true);
            VhThrowPDFError(PDFErrExpectedNumber, "pdfErrExpectedNumber");
        }
        // Both numbers are held in 64 bits, so neither their sum nor the product in the check
        // below can overflow.
        const int64_t start = token.GetInt();
        ReadObject(input, token, PDFObjInt, true, false);
        const int64_t n = token.GetInt();
        // Every entry takes a line of the file, and no file numbers more objects than PDF allows.
        if (start < 0 || n < 0 || start + n > PDFXRefTable::kMaxCount ||
            n * kMinTableLine > size - input.Tell())
            VhThrowPDFError(PDFErrSyntax,
                            VhString::Format("Cross-reference subsection %lld %lld out of range",
                                             static_cast<long long>(start),
                                             static_cast<long long>(n)));
        // Growing ahead of the entries is bounded here: a count of 6000 passed the check only with
        // at least 36000 bytes left in the file.
        if (m_XRef.GetCount() < start + n) m_XRef.Grow(start + n + 1);
        for (int64_t i = 0; i < n; ++i)
        {
            const int32_t c = static_cast<int32_t>(start + i);
            PDFObj field;
            // The position is read raw, since its ten digits can exceed 32 bits.
            ReadObject(input, field, PDFAnyType, true, true);
            VhString text;
            field.GetString(text);
            field.Free(true);
            ReadObject(input, field, PDFObjInt, true, false);
            const int32_t generation = field.GetInt();
            PDFObj kind;
            ReadObject(input, kind, PDFObjName, true, false);
            PDFXRefEntry& entry = m_XRef.At(c);
            // A section read earlier is the newer one, so its entry stays. The test comes after
            // all three fields are read, which keeps the input in step with the entries.
            if (entry.Has(PDFXRefDefined)) continue;
            entry.position = text.ToInt64();
            // Entry 0 is free with generation 65535 whatever the file says.
            entry.generation = c == 0 ? 65535 : generation;
            if (c == 0 || kind.IsKeyword("f"))
                entry.flags |= PDFXRefFree;
            else if (kind.IsKeyword("n"))
                entry.flags |= PDFXRefInFile;
            else
                VhThrowPDFError(PDFErrSyntax, "Bad entry in xref table");
            entry.flags |= PDFXRefDefined;
        }
    }
    bool got = false;
    ValueGuard trailer(ReadValue(input, true, got));
    // Only the first section read supplies Root, Info, Encrypt and ID.
    if (m_SectionsRead == 0) TakeTrailer(trailer.Get());
    return PrevPosition(trailer.Get());
}

// Expects the position just behind obj. The data length comes from the dictionary's Length, as no
// search for endstream is made.
int64_t PDFDoc::ReadXRefStream()
{
    VhStream& input = *m_Source;
    bool got = false;
    ValueGuard value(ReadValue(input, true, got));
    if (value.Get().GetType() != PDFObjDict) VhThrowPDFError(PDFErrSyntax, "XRef stream expected");
    ValueGuard stream(ReadStreamBody(input, value.Get(), false, false));
    // The dictionary now belongs to the result, be it a stream or the dictionary itself. If the
    // call above throws, the first guard still frees it.
    value.Release();
    if (stream.Get().GetType() != PDFObjStream ||
        !stream.Get().DictLookup(K().type).IsName(K().xref))
        VhThrowPDFError(PDFErrSyntax, "XRef stream expected");
    const PDFObj dict = stream.Get().GetStreamDict();

    std::vector<std::pair<int64_t, int64_t>> sections;
    // Index holds pairs of start and count: [0 3 10 2] covers the objects 0 to 2 and 10 to 11.
    // Without it the rows run from 0 up to Size.
    const PDFObj index = dict.DictLookup(K().index).Fetch();
    if (index.GetType() == PDFObjArray)
    {
        for (int32_t i = 0; i + 1 < index.ArrayCount(); i += 2)
            sections.emplace_back(index.ArrayGet(i).GetInt(), index.ArrayGet(i + 1).GetInt());
    }
    else
    {
        sections.emplace_back(0, dict.DictLookup(K().size).GetInt());
    }
    const PDFObj w = PDFRequireEntry(dict, K().w, PDFObjArray);
    // Bytes per field. With W [1 2 1] a row has four bytes, and 01 02 10 00 means type 1, position
    // 0x0210 = 528 and generation 0.
    int64_t widths[3] = {};
    for (int32_t i = 0; i < 3; ++i)
    {
        widths[i] = w.ArrayGet(i).GetInt();
        if (widths[i] < 0 || widths[i] > kMaxFieldWidth)
            VhThrowPDFError(PDFErrSyntax,
                            VhString::Format("Cross-reference stream field width %lld",
                                             static_cast<long long>(widths[i])));
    }
    const VhObjectPtr<VhStream> data(stream.Get().OpenStream(PDFStreamDecoded, 0), true);
    uint8_t row[3 * kMaxFieldWidth] = {};
    const uint32_t rowLength = uint32_t(widths[0] + widths[1] + widths[2]);
    // Rows of no bytes would let a few bytes of dictionary claim millions of objects.
    if (rowLength == 0) VhThrowPDFError(PDFErrSyntax, "Cross-reference stream rows of no bytes");
    for (const auto& [start, n] : sections)
    {
        if (start < 0 || n < 0 || start + n > PDFXRefTable::kMaxCount)
            VhThrowPDFError(PDFErrSyntax,
                            VhString::Format("Cross-reference subsection %lld %lld out of range",
                                             static_cast<long long>(start),
                                             static_cast<long long>(n)));
        // The table grows with the rows actually there, not with what the dictionary claims.
        const bool grow = m_XRef.GetCount() < start + n;
        for (int64_t i = 0; i < n; ++i)
        {
            if (VhStreamReadBlock(*data, rowLength, row, false) != rowLength)
                VhThrowPDFError(PDFErrSyntax, "Cross-reference stream data end early");
            uint64_t fields[3] = {};
            const uint8_t* p = row;
            // The fields are big-endian: each byte shifts the earlier ones up by eight bits. A
            // width of 0 leaves the field 0.
            for (int32_t f = 0; f < 3; ++f)
                for (int64_t b = 0; b < widths[f]; ++b)
                    fields[f] = (fields[f] << 8) | *p++;
            // A row without a type field counts as type 1, an object at a position in the file.
            const uint64_t type = widths[0] == 0 ? 1 : fields[0];
            PDFXRefEntry& entry = m_XRef.At(static_cast<int32_t>(start + i));
            // As in a table, the newer definition stays; the row has been consumed by now.
            if (entry.Has(PDFXRefDefined)) continue;
            if (type == 0)
            {
                entry.flags |= PDFXRefFree | PDFXRefDefined;
                entry.position = static_cast<int64_t>(fields[1]);
                entry.generation = static_cast<int32_t>(fields[2]);
            }
            else if (type == 1)
            {
                entry.flags |= PDFXRefInFile | PDFXRefDefined;
                entry.position = static_cast<int64_t>(fields[1]);
                entry.generation = static_cast<int32_t>(fields[2]);
            }
            else if (type == 2 && fields[1] > 0 && fields[1] < uint64_t(PDFXRefTable::kMaxCount))
            {
                // The object lies inside another one: the second field is the number of the object
                // stream, and a positive objectStream is what sends LoadObject there. Rows of
                // another type or with a stream number out of range leave the entry undefined, so
                // an older section can still define it.
                entry.flags |= PDFXRefInFile | PDFXRefDefined;
                entry.objectStream = static_cast<int32_t>(fields[1]);
                entry.position = static_cast<int64_t>(fields[2]);
                entry.generation = 0;
            }
        }
        if (grow) m_XRef.Grow(start + n + 1);
    }
    if (m_SectionsRead == 0) TakeTrailer(dict);
    return PrevPosition(dict);
}

// Root must be a reference, otherwise this throws before anything of the document is replaced.
void PDFDoc::TakeTrailer(const PDFObj& trailer)
{
    const PDFObj root = trailer.DictLookup(K().root);
    if (!root.IsRef()) VhThrowPDFError(PDFErrInvalidObj, "pdfErrInvalidObj");
    m_RootNumber = root.GetObjectNumber();
    // The trailer goes next, so what it holds directly is copied.
    const auto take = [this, &trailer](const char* key)
    {
        // A reference is kept as it is and a direct dictionary copied without following its
        // references. A direct value of another type counts as missing.
        const PDFObj value = trailer.DictLookup(key);
        if (value.IsRef()) return value;
        if (value.GetType() == PDFObjDict) return CopyObject(value, false, true, false, true);
        return PDFObj();
    };
    ReplaceTrailerEntry(m_Info, take(K().info));
    ReplaceTrailerEntry(m_Encrypt, take(K().encrypt));
    const PDFObj id = trailer.DictLookup(K().id);
    ReplaceTrailerEntry(m_ID, id.IsNull() ? PDFObj() : CopyObject(id, false, true, false, true));
}

// Needs a number that has an entry in the table, since the result of Find is used unchecked. An
// object is reached either through its object stream or by its position in the source.
PDFObj PDFDoc::LoadObject(int32_t number)
{
    const PDFXRefEntry& entry = *m_XRef.Find(number);
    if (entry.objectStream >= 1)
    {
        LoadObjectStream(entry.objectStream);
        // Loading the stream writes to the table, so the entry is looked up again. If the stream
        // did not deliver the object, the result is null.
        const PDFXRefEntry& after = *m_XRef.Find(number);
        return after.Has(PDFXRefLoaded) && !after.Has(PDFXRefFree) ? after.value : PDFObj();
    }
    if (!m_Source) return PDFObj();
    m_Source->Seek(entry.position, VhSeekStart);
    const PDFObj value = ReadIndirectObject(*m_Source, number);
    // Storing goes through AddObject, yet an object that was merely read must not count as
    // modified.
    m_XRef.At(number).flags &= ~PDFXRefModified;
    return value;
}

// Reads number, generation, obj and the value, then stores and decrypts it. An expected number of
// -1 accepts the number found. If another number stands there, null is stored under the expected
// one: asked for 7 and finding "8 0 obj", object 7 becomes null and 8 is not touched.
PDFObj PDFDoc::ReadIndirectObject(VhStream& input, int32_t expectedNumber)
{
    bool got = false;
    ValueGuard numberValue(ReadValue(input, true, got));
    ValueGuard generationValue(ReadValue(input, true, got));
    ValueGuard keyword(ReadValue(input, true, got));
    const int32_t number = numberValue.Get().GetInt();
    const int32_t generation = generationValue.Get().GetInt();
    if (!keyword.Get().IsKeyword("obj")) VhThrowPDFError(PDFErrSyntax, "Expected obj keyword");
    if (expectedNumber == -1) expectedNumber = number;
    // Number 0 would ask AddObject for a new number.
    if (expectedNumber <= 0)
        VhThrowPDFError(PDFErrSyntax, VhString::Format("Bad object number %d", expectedNumber));
    PDFObj value;
    if (number == expectedNumber)
    {
        ValueGuard read(ReadValue(input, true, got));
        // The dictionary stays guarded until the stream holds it.
        if (read.Get().GetType() == PDFObjDict)
            value = ReadStreamBody(input, read.Get(), false, false);
        else
            value = read.Get();
        read.Release();
    }
    // Storing comes first, so the table owns the value while its strings are decrypted in place.
    StoreObject(value, expectedNumber, generation);
    DecryptObject(value, expectedNumber, generation);
    // The text of a large object costs as much as reading it: made only when someone listens.
    if (VhDebugIsOn(10))
        VhDebugPrintf(10, "ReadIndirectObject: read object: %s", value.ToDebugText().CStr());
    return m_XRef.At(expectedNumber).value;
}

// Takes over the value in every case: the table holds it on success, and it is freed here on
// failure, so callers release their guards first.
void PDFDoc::StoreObject(const PDFObj& value, int32_t number, int32_t generation)
{
    PDFXRefEntry& entry = m_XRef.At(number);
    // A later definition of the number replaces the earlier one.
    if (entry.Has(PDFXRefLoaded) && !entry.Has(PDFXRefFree))
    {
        // The entry is emptied before the old value is freed, so the table never refers to a freed
        // value.
        PDFObj old = entry.value;
        entry.value = PDFObj();
        entry.flags &= ~PDFXRefLoaded;
        old.Free(true);
    }
    try
    {
        AddObject(value, number, generation);
    }
    catch (...)
    {
        PDFObj doomed = value;
        doomed.Free(true);
        throw;
    }
}

// Loads all wanted members of an object stream in one go, so a later request for a neighbour finds
// it in the table.
void PDFDoc::LoadObjectStream(int32_t number)
{
    // GetObject below may lead into other object streams and back to this one. The set of streams
    // being loaded turns such a circle into an error instead of endless recursion.
    if (m_StreamsLoading.count(number) != 0)
        VhThrowPDFError(PDFErrSyntax,
                        VhString::Format("Object stream %d lies inside itself", number));
    if (int32_t(m_StreamsLoading.size()) >= kMaxObjectStreamDepth)
        VhThrowPDFError(PDFErrSyntax, "Object streams nested too deeply");
    m_StreamsLoading.insert(number);
    // Takes the number out of the set on return and on an exception alike; otherwise a failed load
    // would look like a circle the next time.
    struct Leave
    {
        std::set<int32_t>& loading;
        int32_t number;
        ~Leave() { loading.erase(number); }
    } leave{m_StreamsLoading, number};

    const PDFObj stream = GetObject(number);
    if (stream.GetType() != PDFObjStream ||
        !stream.GetStreamDict().DictLookup(K().type).IsName(K().objStm))
        VhThrowPDFError(PDFErrSyntax, "Type is not ObjStm");
    const PDFObj dict = stream.GetStreamDict();
    const int32_t count = PDFRequireEntry(dict, K().n, PDFObjInt).GetInt();
    const int64_t first = PDFRequireEntry(dict, K().first, PDFObjInt).GetInt();
    // The parser steps back a byte at the end of some tokens, so the decoded data are read through
    // a seekable stream.
    const VhObjectPtr<VhSeekableStream> input(new VhSeekableStream, true);
    input->Attach(stream.OpenStream(PDFStreamDecoded, 0), true);
    std::vector<std::pair<int32_t, int64_t>> members;
    bool got = false;
    // The data begin with pairs of object number and offset, the offset counted from First. With N
    // 2, First 10 and the header "11 0 12 5 ", object 11 starts at byte 10 and object 12 at byte
    // 15.
    for (int32_t i = 0; i < count; ++i)
    {
        PDFObj objectNumber;
        PDFObj offset;
        ReadObject(*input, objectNumber, PDFObjInt, true, false);
        ReadObject(*input, offset, PDFObjInt, true, false);
        members.emplace_back(objectNumber.GetInt(), offset.GetInt());
    }
    for (const auto& [member, offset] : members)
    {
        // Moves forward only, by reading the bytes up to the member.
        for (int64_t here = input->Tell(); here < first + offset; ++here)
        {
            uint8_t byte = 0;
            uint32_t read = 0;
            input->Read(&byte, 1, &read);
            if (read != 1) VhThrowPDFError(PDFErrSyntax, "Invalid ObjStm");
        }
        ValueGuard value(ReadValue(*input, true, got));
        const PDFXRefEntry* entry = m_XRef.Find(member > 0 ? member : 0);
        // A member counts only if the table places that number in this very stream and it is not
        // loaded yet. This passes over a number that a newer section has put elsewhere or freed,
        // and keeps a value already in memory.
        if (member <= 0 || !entry || !entry->Has(PDFXRefInFile) || entry->objectStream != number ||
            entry->Has(PDFXRefLoaded) || entry->Has(PDFXRefFree))
            continue;
        // The strings are not decrypted one by one here: encryption covers the object stream as a
        // whole.
        StoreObject(value.Release(), member, 0);
    }
}

void PDFDoc::InitSecurity()
{
    // Must be false while Encrypt is fetched, so that the dictionary is read without decryption.
    m_SecurityInitialised = false;
    if (m_Encrypt.Fetch().IsNull()) return;
    const PDFStreamHooks hooks = PDFGetStreamHooks();
    if (!m_Security && hooks.securityHandler) m_Security.reset(hooks.securityHandler(*this));
    // Set even when no handler could be made. The document then still counts as encrypted, and
    // reading its data reports the reason.
    m_SecurityInitialised = true;
    m_EncryptOnWrite = true;
}

bool PDFDoc::IsAuthenticated() const
{
    return m_Security && m_Security->IsAuthenticated();
}

// Null means that the data pass unchanged. Otherwise the caller gets a new filter for this object
// and has to release it.
VhFilter* PDFDoc::MakeCipherFilter(int32_t number, int32_t generation, bool stream, bool encrypt)
{
    if (!m_SecurityInitialised) return nullptr;
    // The Encrypt dictionary itself is always in the clear.
    if (m_Encrypt.IsRef() && m_Encrypt.GetObjectNumber() == number) return nullptr;
    if (!IsAuthenticated())
    {
        // A save copies the cipher text of a locked file unchanged; a reader needs the plain text.
        if (encrypt || m_Saving) return nullptr;
        ThrowLocked();
    }
    return m_Security->MakeCipherFilter(number, generation, stream, encrypt);
}

void PDFDoc::ThrowLocked() const
{
    const VhString reason =
        m_Security ? m_Security->UnsupportedReason() : VhString("no security handler is installed");
    // An empty reason means the handler supports the encryption and only the password is lacking.
    if (reason.IsEmpty()) VhThrowPDFError(PDFErrPasswordRequired, "");
    VhThrowPDFError(PDFErrFilterNotAvailable,
                    "The encryption of this PDF file is not supported: " + reason);
}

// Strings are decrypted now, stream data only when they are read: the stream gets a reference to
// its own number and generation for that.
void PDFDoc::DecryptObject(const PDFObj& value, int32_t number, int32_t generation)
{
    if (!m_SecurityInitialised) return;
    if (m_Encrypt.IsRef() && m_Encrypt.GetObjectNumber() == number) return;
    if (value.GetType() == PDFObjStream)
    {
        const PDFObj type = value.GetStreamDict().DictLookup(K().type);
        // Cross-reference streams are never encrypted, and a metadata stream left plain keeps
        // its strings plain as well.
        if (type.IsName(K().xref)) return;
        if (type.IsName(K().metadata) && m_Security && !m_Security->EncryptsMetadata()) return;
        // Locked data fail when they are read, not as cipher text taken for Flate data.
        value.SetStreamCryptRef(PDFObj::NewRef(number, generation, this));
    }
    DecryptStrings(value, number, generation);
}

// Walks one object and replaces its strings in place. References are not followed, because the
// strings of another object need that object's number and are handled when it is loaded.
void PDFDoc::DecryptStrings(const PDFObj& value, int32_t number, int32_t generation)
{
    switch (value.GetType())
    {
    case PDFObjString:
    {
        // The object stays readable; its strings fail when they are read.
        if (!IsAuthenticated())
        {
            value.LockString();
            return;
        }
        const VhObjectPtr<VhFilter> cipher(MakeCipherFilter(number, generation, false, false),
                                           true);
        // Without a filter the string is already plain and stays as it is.
        if (!cipher.Get()) return;
        VhString bytes;
        value.GetString(bytes);
        cipher->Attach(new VhBuffer(bytes.CStr(), uint32_t(bytes.Length())), true);
        const VhObjectPtr<VhBuffer> plain(new VhBuffer, true);
        VhCopyStream(*cipher, *plain, 0, 1024);
        uint32_t size = 0;
        const uint8_t* data = plain->GetData(&size);
        value.SetString(VhString(reinterpret_cast<const char*>(data), int32_t(size), true));
        return;
    }
    case PDFObjDict:
        for (int32_t i = value.DictBegin(); value.DictValid(i); i = value.DictNext(i))
            DecryptStrings(value.DictValueAt(i), number, generation);
        return;
    case PDFObjArray:
        for (int32_t i = 0; i < value.ArrayCount(); ++i)
            DecryptStrings(value.ArrayGet(i), number, generation);
        return;
    case PDFObjStream:
        // The data of the stream are left alone; only its dictionary can hold strings.
        DecryptStrings(value.GetStreamDict(), number, generation);
        return;
    default:
        return;
    }
}

// A trailer met during the sequential scan. Its Root overrides a catalog found by type, and of
// several trailers the last Root reference counts. What follows the keyword is ignored if it is no
// dictionary.
void PDFDoc::ScanTrailer(VhStream& input)
{
    bool got = false;
    ValueGuard trailer(ReadValue(input, true, got));
    if (trailer.Get().GetType() != PDFObjDict) return;
    const PDFObj root = trailer.Get().DictLookup(K().root);
    if (root.IsRef()) m_RootNumber = root.GetObjectNumber();
    const PDFObj info = trailer.Get().DictLookup(K().info);
    const PDFObj encrypt = trailer.Get().DictLookup(K().encrypt);
    // Direct dictionaries go with the trailer.
    ReplaceTrailerEntry(m_Info, info.IsRef() ? info : PDFObj());
    ReplaceTrailerEntry(m_Encrypt, encrypt.IsRef() ? encrypt : PDFObj());
}

// Walks the tokens of the whole file and stores each object where it finds it, without using any
// cross-reference position. At the outer level an unreadable token or the end of input stops the
// scan and keeps what was stored; errors inside an object or a trailer go to the caller.
void PDFDoc::ScanFile(VhStream* input)
{
    K();
    if (!input) VH_THROW(VhArgErr);
    if (m_Source != input)
    {
        ReleaseSource();
        m_Source = input;
    }
    input->Seek(0, VhSeekStart);
    // The header line is skipped as a comment by the parser, so its version is not read and this
    // fixed one applies.
    m_Version = "1.4";
    m_RootNumber = 0;
    // Holds the number and generation that precede obj; a third integer in a row is a syntax
    // error.
    std::vector<int32_t> integers;
    for (;;)
    {
        bool got = false;
        PDFObj token;
        try
        {
            token = ReadValue(*input, false, got);
        }
        catch (const VhError& error)
        {
            VhDebugPrintf(10, "ScanFile: stopped: %s", error.GetText());
            break;
        }
        if (!got) break;
        ValueGuard held(token);
        if (token.GetType() == PDFObjInt)
        {
            if (integers.size() == 2) VhThrowPDFError(PDFErrSyntax, "");
            integers.push_back(token.GetInt());
            continue;
        }
        if (token.IsKeyword("obj"))
        {
            if (integers.size() != 2) VhThrowPDFError(PDFErrSyntax, "Unexpected obj keyword");
            const int32_t number = integers[0];
            const int32_t generation = integers[1];
            integers.clear();
            if (number <= 0)
                VhThrowPDFError(PDFErrSyntax, VhString::Format("Bad object number %d", number));
            ValueGuard read(ReadValue(*input, true, got));
            // The end of a stream is searched for, since its Length may refer to an object further
            // on that has not been read yet.
            PDFObj value = read.Get().GetType() == PDFObjDict
                               ? ReadStreamBody(*input, read.Get(), true, true)
                               : read.Get();
            read.Release();
            const int32_t count = m_XRef.GetCount();
            // Numbers may jump: with 5 entries and object 9 the table grows first, and the numbers
            // in between are marked free.
            if (number >= count)
            {
                try
                {
                    m_XRef.Grow(int64_t(number) + 2);
                }
                catch (...)
                {
                    // The guard has let go of the value and the table does not have it yet, so it
                    // is freed by hand.
                    value.Free(true);
                    throw;
                }
                m_XRef.MarkFree(count, number);
            }
            StoreObject(value, number, generation);
            // The first catalog found serves as root until a trailer names one, which helps a file
            // without a readable trailer.
            if (m_RootNumber == 0 && value.GetType() == PDFObjDict &&
                value.DictLookup(K().type).IsName(K().catalog))
                m_RootNumber = number;
            continue;
        }
        // The numbers of a table's subsection headers end with the table.
        integers.clear();
        if (token.IsKeyword("xref"))
        {
            // Subsections until the trailer; their entries are not needed.
            for (;;)
            {
                ValueGuard header(ReadValue(*input, false, got));
                if (!got) break;
                if (header.Get().IsKeyword("trailer"))
                {
                    ScanTrailer(*input);
                    break;
                }
                PDFObj n;
                ReadObject(*input, n, PDFObjInt, true, false);
                // An entry has three tokens, so the subsection "0 6" drops 18 values. The product
                // is made in 64 bits, as a large count would overflow 32.
                for (int64_t i = 0; i < int64_t(n.GetInt()) * 3; ++i)
                {
                    ValueGuard dropped(ReadValue(*input, false, got));
                    if (!got) break;
                }
            }
        }
        else if (token.IsKeyword("startxref"))
        {
            // The position must be dropped here. Left to the outer loop it would be collected as
            // an integer, and a following "5 0 obj" would make three in a row and throw.
            ValueGuard dropped(ReadValue(*input, false, got));
        }
        else if (token.IsKeyword("trailer"))
        {
            ScanTrailer(*input);
        }
        else if (!token.IsKeyword("endobj"))
        {
            VhThrowPDFError(PDFErrSyntax, "");
        }
    }
}
