/*
 * Manages the values of a document through m_XRef, which maps object numbers to flagged entries.
 * The New functions make a value and either hand it over direct or store it through AddObject,
 * which puts it under a number and returns a reference. GetObject resolves a number and loads an
 * object from the file on first use; DeleteObject frees the entry and raises its generation. Close
 * frees the loaded values, the directly held trailer values and the source.
 */
#include "PDFDoc.h"

#include "PDFError.h"
#include "PDFKeys.h"
#include "PDFSecurityHandler.h"

#include "VhDebug.h"
#include "VhError.h"
#include "VhObjectPtr.h"
#include "VhStream.h"

PDFDoc::PDFDoc() = default;

PDFDoc::~PDFDoc()
{
    try
    {
        Close();
    }
    catch (const VhError& error)
    {
        VhDebugPrintf(3, "PDFDoc: closing failed: %s", error.GetText());
    }
}

void PDFDoc::Close()
{
    ReplaceTrailerEntry(m_Info, PDFObj());
    m_RootNumber = 0;
    // The handler reads the Encrypt dictionary, so it goes first.
    m_Security.reset();
    m_SecurityInitialised = false;
    ReplaceTrailerEntry(m_Encrypt, PDFObj());
    m_EncryptOnWrite = false;
    ReleaseSource();
    for (int32_t i = 0; i < m_XRef.GetCount(); ++i)
    {
        // Freeing a stream may free another entry (its dictionary) and mark it free.
        const PDFXRefEntry* found = m_XRef.Find(i);
        if (!found->Has(PDFXRefLoaded) || found->Has(PDFXRefFree)) continue;
        PDFXRefEntry& entry = m_XRef.At(i);
        entry.value.Free(true);
        entry.flags &= ~PDFXRefLoaded;
    }
    m_XRef.Reset();
    ReplaceTrailerEntry(m_ID, PDFObj());
    m_StreamsLoading.clear();
    m_SectionsSeen.clear();
}

void PDFDoc::ReplaceTrailerEntry(PDFObj& entry, const PDFObj& value)
{
    // A reference is merely dropped: the object it names lives in the table and is freed with it.
    if (!entry.IsRef()) entry.Free(true);
    entry = value;
}

void PDFDoc::ReleaseSource()
{
    if (!m_Source) return;
    m_Source->Release();
    m_Source = nullptr;
}

PDFObj PDFDoc::GetRoot()
{
    if (m_RootNumber == 0) return PDFObj();
    // Only the root's number is kept, so the reference carries the generation the table holds now.
    return PDFObj::NewRef(m_RootNumber, m_XRef.GetGeneration(m_RootNumber), this);
}

void PDFDoc::SetRoot(const PDFObj& ref)
{
    if (!ref.IsRef()) VhThrowPDFError(PDFErrInvalidObj, "pdfErrInvalidObj");
    m_RootNumber = ref.GetObjectNumber();
}

PDFObj PDFDoc::GetInfo()
{
    if (m_Info.IsNull()) m_Info = NewDict(true);
    return m_Info;
}

PDFObj PDFDoc::Own(const PDFObj& value)
{
    PDFObj owned = value;
    owned.SetDoc(this);
    return owned;
}

PDFObj PDFDoc::AddObject(const PDFObj& value, int32_t number, int32_t generation)
{
    // An array or dictionary that sits in a container cannot belong to the table as well.
    value.CheckUnowned();
    if (number < 0) VH_THROW(VhIndexError);
    // With 10 entries in the table the value gets number 10 and Grow is given 12, added in 64 bits
    // so that the sum cannot overflow. The passed generation gives way to the entry's own.
    if (number == 0)
    {
        number = m_XRef.GetCount();
        m_XRef.Grow(int64_t(number) + 2);
        generation = m_XRef.At(number).generation;
    }
    PDFXRefEntry& entry = m_XRef.At(number);
    entry.value = Own(value);
    entry.flags = (entry.flags & ~PDFXRefFree) | PDFXRefDefined | PDFXRefLoaded;
    const PDFObj ref = PDFObj::NewRef(number, generation, this);
    entry.value.SetOwner(ref);
    ref.AdoptChildren();
    return ref;
}

void PDFDoc::DeleteObject(const PDFObj& value, bool recursive)
{
    if (!value.IsRef())
    {
        PDFObj doomed = value;
        doomed.Free(recursive);
        return;
    }
    if (value.GetDoc() && value.GetDoc() != this)
    {
        value.GetDoc()->DeleteObject(value, recursive);
        return;
    }
    const int32_t number = value.GetObjectNumber();
    const PDFXRefEntry* found = m_XRef.Find(number);
    // A number already free has nothing left to free.
    if (!found || found->Has(PDFXRefFree)) return;
    // The entry is emptied and marked free before its value is freed, so a chain of references
    // that leads back to this number stops at the check above. The generation goes from 0 to 1,
    // say, which tells old references from new ones. An object not yet loaded is not read just to
    // be freed.
    PDFXRefEntry& entry = m_XRef.At(number);
    PDFObj doomed = entry.Has(PDFXRefLoaded) ? entry.value : PDFObj();
    entry.flags = (entry.flags & ~PDFXRefLoaded) | PDFXRefFree | PDFXRefModified;
    entry.generation += 1;
    entry.value = PDFObj();
    m_Modified = true;
    if (number == m_RootNumber) m_RootNumber = 0;
    doomed.Free(recursive);
}

PDFObj PDFDoc::GetObject(int32_t number)
{
    const PDFXRefEntry* entry = m_XRef.Find(number);
    if (!entry || entry->Has(PDFXRefFree)) return PDFObj();
    if (entry->Has(PDFXRefLoaded)) return entry->value;
    if (!entry->Has(PDFXRefInFile)) return PDFObj();
    return LoadObject(number);
}

// Answers without loading. A number reserved with a null value counts as existing, because
// AddObject marks it loaded.
bool PDFDoc::ObjectExists(int32_t number) const
{
    const PDFXRefEntry* entry = m_XRef.Find(number);
    return entry && !entry->Has(PDFXRefFree) &&
           (entry->Has(PDFXRefLoaded) || entry->Has(PDFXRefInFile));
}

void PDFDoc::SetObjectModified(int32_t number, bool modified)
{
    const PDFXRefEntry* found = m_XRef.Find(number);
    if (!found) return;
    if (modified)
    {
        m_XRef.At(number).flags |= PDFXRefModified;
        m_Modified = true;
    }
    else if (found->Has(PDFXRefModified))
    {
        m_XRef.At(number).flags &= ~PDFXRefModified;
    }
}

// A deleted number still gives a reference, with the raised generation, as DeleteObject leaves
// PDFXRefDefined set.
PDFObj PDFDoc::GetReference(int32_t number)
{
    const PDFXRefEntry* entry = m_XRef.Find(number);
    if (!entry || !entry->Has(PDFXRefDefined)) return PDFObj();
    return PDFObj::NewRef(number, entry->generation, this);
}

PDFObj PDFDoc::MakeIndirect(const PDFObj& value, bool makeIndirect)
{
    PDFObj owned = Own(value);
    if (!makeIndirect) return owned;
    try
    {
        return AddObject(owned);
    }
    catch (...)
    {
        // The caller never receives the value when storing fails, so it is freed here.
        owned.Free(true);
        throw;
    }
}

PDFObj PDFDoc::NewArray(bool makeIndirect, int32_t capacity)
{
    return MakeIndirect(PDFObj::NewArray(capacity), makeIndirect);
}

PDFObj PDFDoc::NewDict(bool makeIndirect, int32_t sizeHint)
{
    return MakeIndirect(PDFObj::NewDict(sizeHint), makeIndirect);
}

PDFObj PDFDoc::NewInt(bool makeIndirect, int32_t value)
{
    return MakeIndirect(PDFObj::NewInt(value), makeIndirect);
}

PDFObj PDFDoc::NewName(bool makeIndirect, const char* name, bool slash)
{
    return MakeIndirect(PDFObj::NewName(name, slash), makeIndirect);
}

PDFObj PDFDoc::NewString(bool makeIndirect, const VhString& bytes)
{
    return MakeIndirect(PDFObj::NewString(bytes), makeIndirect);
}

PDFObj PDFDoc::NewStream(bool makeIndirect, VhStream* source, bool adopt, int64_t position,
                         bool encoded, const PDFObj& dict, bool copyDict, int32_t creatorValue,
                         bool copyData)
{
    // Answers for the adopted reference on every path out, which is why PDFObj::NewStream below is
    // told not to adopt.
    const VhObjectPtr<VhStream> held(source, adopt);
    // The number comes first, so nothing made below is lost when the table is full.
    const PDFObj reserved = makeIndirect ? AddObject(PDFObj()) : PDFObj();
    // dict may be a reference: the type is checked on what it designates, while streamDict keeps
    // the reference itself unless a copy or an empty dictionary replaces it.
    const PDFObj given = dict.Fetch();
    PDFObj streamDict = dict;
    bool made = false;
    if (given.GetType() != PDFObjDict)
    {
        streamDict = NewDict(false);
        made = true;
    }
    else if (copyDict)
    {
        streamDict = CopyObject(given, false, true, false, true);
        made = true;
    }
    try
    {
        // When a dictionary was passed without copyDict, this entry goes into the caller's own. It
        // is indirect so that the real length can be filled in once the data is written.
        if (!streamDict.DictHasKey(PDFKeyLength()))
            streamDict.DictSet(PDFKeyLength(), NewInt(true, -1), false);
        const PDFObj stream = Own(PDFObj::NewStream(source, false, position, encoded, streamDict,
                                                    creatorValue, copyData));
        if (!makeIndirect) return stream;
        return AddObject(stream, reserved.GetObjectNumber(), reserved.GetGeneration());
    }
    catch (...)
    {
        // Only a dictionary made here is freed; one that was passed in stays the caller's.
        if (made) streamDict.Free(true);
        throw;
    }
}
