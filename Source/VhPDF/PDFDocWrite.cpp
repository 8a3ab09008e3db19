#include "PDFDoc.h"

#include "PDFError.h"
#include "PDFKeys.h"
#include "PDFSecurityHandler.h"

#include "VhBuffer.h"
#include "VhFilter.h"
#include "VhIntern.h"
#include "VhObjectPtr.h"
#include "VhMD5.h"
#include "VhStream.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

namespace
{

// The blanks left for a Length written once the data are out: any 32-bit length fits.
constexpr int32_t kLengthBlanks = 13;
constexpr int32_t kMaxNameBytes = 126;

struct WriterKeys
{
    const char* type = VhIntern("Type", true);
    const char* xref = VhIntern("XRef", true);
    const char* objStm = VhIntern("ObjStm", true);
    const char* metadata = VhIntern("Metadata", true);
};

const WriterKeys& K()
{
    static const WriterKeys keys;
    return keys;
}

// The ten lowest decimal digits of a position, as a cross-reference line holds them.
VhString PDFFormatOffset(int64_t position)
{
    return VhString::Format("%010lld", static_cast<long long>(position % 10000000000LL));
}

void PDFWriteTabs(VhStream& output, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        VhStreamWriteByte(output, '\t');
}

void WriteBytes(VhStream& output, const std::string& bytes)
{
    if (!bytes.empty()) output.Write(bytes.data(), uint32_t(bytes.size()), nullptr);
}

bool NeedsEscape(uint8_t c)
{
    return c <= 32 || c >= 127 || std::strchr("#%()/<>[]{}", c) != nullptr;
}

void WriteName(VhStream& output, const char* name, bool slash)
{
    std::string text = slash ? "/" : "";
    const auto* bytes = reinterpret_cast<const uint8_t*>(name);
    for (int32_t i = 0; i < kMaxNameBytes && bytes[i]; ++i)
    {
        if (NeedsEscape(bytes[i]))
            text += VhString::Format("#%02x", bytes[i]).CStr();
        else
            text += static_cast<char>(bytes[i]);
    }
    WriteBytes(output, text);
}

// By text: a document read from a file may hold the keys under its own pointers.
bool IsPrivateKey(const char* key, int32_t options)
{
    for (const char* hidden : {"_Vh_VALUES", "_Vh_MAP", "_Vh_DCTQUALITY", "_Vh_PROCESSED"})
        if (std::strcmp(key, hidden) == 0) return true;
    return std::strcmp(key, "_Vh_PIXMAP") == 0 && (options & PDFSavePixMaps) == 0;
}

// Generations outside 0 .. 65535 would break the fixed width of a cross-reference line.
int32_t WrittenGeneration(int32_t generation)
{
    return std::clamp(generation, 0, 65535);
}

// Streams that only described the layout of the file read: a full save writes none.
bool IsLayoutStream(const PDFObj& value)
{
    if (value.GetType() != PDFObjStream) return false;
    const PDFObj type = value.GetStreamDict().DictLookup(K().type);
    return type.IsName(K().xref) || type.IsName(K().objStm);
}

// Passes every byte on to the output and into the digest the file identifier is made of.
class DigestStream : public VhStream
{
public:
    DigestStream(VhStream& output, VhMD5Context& digest) : m_Output(output), m_Digest(digest) {}

    void Read(void* buffer, uint32_t count, uint32_t* countRead) override
    {
        m_Output.Read(buffer, count, countRead);
    }
    void Write(const void* buffer, uint32_t count, uint32_t* countWritten) override
    {
        VhMD5Update(&m_Digest, buffer, count);
        m_Output.Write(buffer, count, countWritten);
    }
    void Seek(int64_t offset, int32_t whence) override { m_Output.Seek(offset, whence); }
    int64_t Tell() override { return m_Output.Tell(); }
    bool CanSeek() override { return m_Output.CanSeek(); }

private:
    VhStream& m_Output;
    VhMD5Context& m_Digest;
};

} // namespace

void PDFDoc::Save(VhStream* output, int32_t options, bool plain)
{
    if (!output) VH_THROW(VhArgErr);
    // A plain copy of a file no password opened would pass its cipher text off as plain text.
    if (plain && m_SecurityInitialised && !IsAuthenticated()) ThrowLocked();
    const bool encrypt = m_EncryptOnWrite;
    if (plain) m_EncryptOnWrite = false;
    m_Saving = true;
    VhMD5Context contents;
    VhMD5Init(&contents);
    const VhObjectPtr<VhStream> digest(new DigestStream(*output, contents), true);
    try
    {
        WriteFile(*digest, options, contents);
    }
    catch (...)
    {
        m_EncryptOnWrite = encrypt;
        m_Saving = false;
        m_CurrentObject = -1;
        throw;
    }
    m_EncryptOnWrite = encrypt;
    m_Saving = false;
}

void PDFDoc::WriteFile(VhStream& output, int32_t options, const VhMD5Context& contents)
{
    K();
    const bool incremental = (options & PDFSaveIncremental) != 0 && m_StartXRef != 0;
    const bool keepMarks = (options & PDFSaveKeepModified) != 0;
    if (m_Info.GetType() == PDFObjDict) m_Info = AddObject(m_Info);
    if (!incremental) VhStreamPrintf(&output, "%s-%s\n", "%PDF", m_Version.CStr());
    static const uint8_t binaryLine[] = {0x25, 0xE2, 0xE3, 0xCF, 0xD3, 0x0D, 0x0A};
    output.Write(binaryLine, sizeof binaryLine, nullptr);

    const int32_t count = m_XRef.GetCount();
    if (!incremental)
        for (int32_t i = 0; i < count; ++i)
            GetObject(i);
    std::vector<int64_t> positions(size_t(count), 0);
    std::vector<uint8_t> written(size_t(count), 0);
    for (int32_t i = 0; i < count; ++i)
    {
        const PDFXRefEntry& entry = *m_XRef.Find(i);
        // An update also carries the objects made since the file was read.
        const bool added = entry.Has(PDFXRefLoaded) && !entry.Has(PDFXRefInFile);
        if (incremental && !entry.Has(PDFXRefModified) && !added) continue;
        written[size_t(i)] = 1;
        if (entry.Has(PDFXRefFree)) continue;
        PDFObj value = GetObject(i);
        if (!incremental && IsLayoutStream(value)) value = PDFObj();
        positions[size_t(i)] = output.Tell();
        VhStreamPrintf(&output, "%d %d obj\n", i, WrittenGeneration(entry.generation));
        m_CurrentObject = i;
        WriteObject(output, value, 0, options);
        VhStreamPrintf(&output, "\nendobj\n");
        if (!keepMarks && entry.Has(PDFXRefModified)) m_XRef.At(i).flags &= ~PDFXRefModified;
    }
    m_CurrentObject = -1;

    const int64_t xrefPosition = output.Tell();
    VhStreamPrintf(&output, "xref\r\n");
    for (int32_t i = 0; i < count;)
    {
        if (!written[size_t(i)])
        {
            ++i;
            continue;
        }
        int32_t end = i;
        while (end < count && written[size_t(end)])
            ++end;
        VhStreamPrintf(&output, "%d %d\r\n", i, end - i);
        for (; i < end; ++i)
        {
            const PDFXRefEntry& entry = *m_XRef.Find(i);
            const int32_t generation = WrittenGeneration(entry.generation);
            if (entry.Has(PDFXRefFree))
                VhStreamPrintf(&output, "%010d %05d %s\r\n", m_XRef.NextFree(i), generation, "f");
            else
                VhStreamPrintf(&output, "%s %05d n\r\n", PDFFormatOffset(positions[size_t(i)]).CStr(),
                               generation);
            if (!keepMarks && entry.Has(PDFXRefModified)) m_XRef.At(i).flags &= ~PDFXRefModified;
        }
    }

    // An update writes no objects for the spare entries beyond the last one in use, so its Size
    // ends there, as readers check.
    int32_t size = count;
    if (incremental)
        while (size > 1 && (m_XRef.GetFlags(size - 1) & (PDFXRefDefined | PDFXRefLoaded)) == 0)
            --size;
    VhStreamPrintf(&output, "trailer\n<<\n/Size %d\n", size);
    if (m_RootNumber != 0)
        VhStreamPrintf(&output, "/Root %d %d R\n", m_RootNumber,
                       WrittenGeneration(m_XRef.GetGeneration(m_RootNumber)));
    if (m_Info.IsRef() && m_Info.Fetch().GetType() == PDFObjDict)
        VhStreamPrintf(&output, "/Info %d %d R\n", m_Info.GetObjectNumber(),
                       WrittenGeneration(m_Info.GetGeneration()));
    if (m_EncryptOnWrite)
    {
        if (!m_Encrypt.IsRef()) VhThrowPDFError(PDFErrInvalidObj, "pdfErrInvalidObj");
        VhStreamPrintf(&output, "/Encrypt %d %d R\n", m_Encrypt.GetObjectNumber(),
                       WrittenGeneration(m_Encrypt.GetGeneration()));
        if (!m_ID.IsNull())
        {
            VhStreamPrintf(&output, "/ID ");
            WriteObject(output, m_ID, 0, options);
            VhStreamPrintf(&output, "\n");
        }
    }
    else
    {
        // A new identifier for this file: the digest of what was written and of the time. The
        // first element names the document and is kept from the file it was read from.
        VhMD5Context digest = contents;
        const int64_t now = std::chrono::system_clock::now().time_since_epoch().count();
        VhMD5Update(&digest, &now, sizeof now);
        uint8_t bytes[16];
        VhMD5Final(bytes, &digest);
        PDFObj fresh = NewString(false, VhString(reinterpret_cast<const char*>(bytes), 16, true));
        fresh.SetHexString(true);
        const PDFObj id = m_ID.Fetch();
        const PDFObj kept =
            id.GetType() == PDFObjArray && id.ArrayGet(0).Fetch().GetType() == PDFObjString
                ? id.ArrayGet(0).Fetch()
                : fresh;
        VhStreamPrintf(&output, "/ID [");
        try
        {
            WriteObject(output, kept, 0, options);
            WriteObject(output, fresh, 0, options);
        }
        catch (...)
        {
            fresh.Free(true);
            throw;
        }
        fresh.Free(true);
        VhStreamPrintf(&output, "]\n");
    }
    if (incremental)
        VhStreamPrintf(&output, "/Prev %lld\n", static_cast<long long>(m_StartXRef));
    VhStreamPrintf(&output, ">>\n\nstartxref\n%lld\n%s\n", static_cast<long long>(xrefPosition),
                   "%%EOF");
    if (incremental) m_StartXRef = xrefPosition;
    m_Modified = false;
}

void PDFDoc::WriteObject(VhStream& output, const PDFObj& value, int32_t indent, int32_t options)
{
    switch (value.GetType())
    {
    case PDFObjNull:
        VhStreamPrintf(&output, "null");
        return;
    case PDFObjInt:
        VhStreamPrintf(&output, "%d", value.GetInt());
        return;
    case PDFObjBool:
        VhStreamPrintf(&output, "%s", value.GetBool() ? "true" : "false");
        return;
    case PDFObjRef:
        VhStreamPrintf(&output, "%d %d R", value.GetObjectNumber(),
                       WrittenGeneration(value.GetGeneration()));
        return;
    case PDFObjReal:
    {
        const double real = value.GetReal();
        const int32_t decimals = value.GetRealDecimals();
        const VhString text = decimals >= 0
                                  ? VhString::Format("%.*f", int(decimals), real < 0 ? -real : real)
                                  : VhString::Format("%f", real < 0 ? -real : real);
        if (real < 0) VhStreamWriteByte(output, '-');
        output << text.TrimTrailingZeros();
        return;
    }
    case PDFObjName:
        WriteName(output, value.GetName(), value.HasSlash());
        return;
    case PDFObjString:
        WriteString(output, value, options);
        return;
    case PDFObjArray:
        VhStreamWriteByte(output, '[');
        for (int32_t i = 0; i < value.ArrayCount(); ++i)
        {
            VhStreamWriteByte(output, ' ');
            WriteObject(output, value.ArrayGet(i), indent, options);
        }
        VhStreamWriteByte(output, ']');
        return;
    case PDFObjDict:
        WriteDict(output, value, indent, options, false);
        return;
    case PDFObjStream:
        WriteStream(output, value, indent, options);
        return;
    default:
        VhThrowPDFError(PDFErrInvalidObj, "pdfErrInvalidObj");
    }
}

void PDFDoc::WriteDict(VhStream& output, const PDFObj& dict, int32_t indent, int32_t options,
                       bool ofStream)
{
    VhStreamPrintf(&output, "<<\n");
    for (int32_t i = dict.DictBegin(); dict.DictValid(i); i = dict.DictNext(i))
    {
        const char* key = dict.DictKeyAt(i);
        if (IsPrivateKey(key, options)) continue;
        const PDFObj entry = dict.DictValueAt(i);
        PDFWriteTabs(output, indent + 1);
        WriteName(output, key, true);
        VhStreamWriteByte(output, ' ');
        // A stream's own Length is written once its bytes are out, unless it is the indirect
        // placeholder that NewStream made; so a file's Length never disagrees with the data.
        const bool lengthKey = ofStream && std::strcmp(key, "Length") == 0;
        if (lengthKey && !(entry.IsRef() && entry.Fetch().IsInt(-1)))
        {
            m_LengthPlaceholder = output.Tell();
            for (int32_t b = 0; b < kLengthBlanks; ++b)
                VhStreamWriteByte(output, ' ');
        }
        else
        {
            WriteObject(output, entry, indent + 1, options);
        }
        VhStreamWriteByte(output, '\n');
    }
    PDFWriteTabs(output, indent);
    VhStreamPrintf(&output, ">>");
}

void PDFDoc::WriteString(VhStream& output, const PDFObj& value, int32_t options)
{
    VhString bytes;
    value.GetString(bytes);
    if (m_EncryptOnWrite && m_CurrentObject != -1)
    {
        const VhObjectPtr<VhFilter> cipher(
            MakeCipherFilter(m_CurrentObject, m_XRef.GetGeneration(m_CurrentObject), false, true),
            true);
        if (cipher.Get())
        {
            const VhObjectPtr<VhBuffer> sealed(new VhBuffer, true);
            cipher->Attach(sealed.Get(), false);
            cipher->Write(bytes.CStr(), uint32_t(bytes.Length()), nullptr);
            cipher->Flush();
            cipher->Detach();
            uint32_t size = 0;
            const uint8_t* data = sealed->GetData(&size);
            bytes = VhString(reinterpret_cast<const char*>(data), int32_t(size), true);
        }
    }
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.CStr());
    const int32_t length = bytes.Length();
    std::string text;
    text.reserve(size_t(length) * 2 + 2);
    if (value.IsHexString())
    {
        text += '<';
        for (int32_t i = 0; i < length; ++i)
            text += VhString::Format("%02x", data[i]).CStr();
        text += '>';
        WriteBytes(output, text);
        return;
    }
    text += '(';
    for (int32_t i = 0; i < length; ++i)
    {
        const uint8_t c = data[i];
        switch (c)
        {
        case '\t':
            text += "\\t";
            break;
        case '\n':
            text += "\\n";
            break;
        case '\r':
            text += "\\r";
            break;
        case '(':
        case ')':
        case '\\':
            text += '\\';
            text += static_cast<char>(c);
            break;
        case 0:
            if ((options & PDFSaveEscapeNul) != 0)
                text += "\\000";
            else
                text += '\0';
            break;
        default:
            text += static_cast<char>(c);
        }
    }
    text += ')';
    WriteBytes(output, text);
}

void PDFDoc::WriteStream(VhStream& output, const PDFObj& value, int32_t indent, int32_t options)
{
    const PDFObj dict = value.GetStreamDict();
    m_LengthPlaceholder = -1;
    WriteDict(output, dict, indent, options, true);
    const int64_t placeholder = m_LengthPlaceholder;
    m_LengthPlaceholder = -1;
    VhStreamPrintf(&output, "\nstream\r\n");
    const int64_t start = output.Tell();
    VhObjectPtr<VhFilter> cipher;
    if (m_EncryptOnWrite && m_CurrentObject != -1)
    {
        const bool metadata = dict.DictLookup(K().type).IsName(K().metadata);
        if (!metadata || !m_Security || m_Security->EncryptsMetadata())
            cipher = VhObjectPtr<VhFilter>(MakeCipherFilter(m_CurrentObject,
                                                            m_XRef.GetGeneration(m_CurrentObject),
                                                            true, true),
                                           true);
    }
    const int32_t flags = (options & PDFSavePixMaps) != 0 ? PDFStreamAllowPixMap : 0;
    if (cipher.Get())
    {
        cipher->Attach(&output, false);
        value.WriteStreamData(cipher.Get(), true, flags);
        cipher->Flush();
        cipher->Detach();
    }
    else
    {
        value.WriteStreamData(&output, true, flags);
    }
    const int64_t end = output.Tell();
    VhStreamPrintf(&output, "\r\nendstream");
    const int64_t length = end - start;
    if (placeholder >= 0)
    {
        const int64_t here = output.Tell();
        output.Seek(placeholder, VhSeekStart);
        VhStreamPrintf(&output, "%lld", static_cast<long long>(length));
        output.Seek(here, VhSeekStart);
        return;
    }
    const PDFObj lengthRef = dict.DictLookup(PDFKeyLength());
    if (lengthRef.IsRef() && lengthRef.Fetch().IsInt(-1))
    {
        if (length > INT32_MAX) VhThrowPDFError(PDFErrSyntax, "Stream data longer than 2 GiB");
        m_XRef.At(lengthRef.GetObjectNumber()).value = PDFObj::NewInt(static_cast<int32_t>(length));
        m_XRef.At(lengthRef.GetObjectNumber()).value.SetDoc(this);
    }
}
