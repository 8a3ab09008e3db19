/*
 * Carries PDF/X output condition texts from a PDF or another ICC profile into the current
 * profile's info values and shows them in the window. ImportOutputIntent picks the reader by
 * detected file kind. For a PDF, VhReadPDFXOutputIntents hands each matching intent to a callback
 * that stores it, with strings converted to UTF-8 first; for a profile, the info entries are
 * copied across. SendOutputIntent then reads the stored values back, so it has to run after they
 * are set.
 */
#include "VhAppProfileMgr.h"

#include "PDFDoc.h"
#include "PDFKeys.h"
#include "PDFObj.h"
#include "VhByteOrder.h"
#include "VhCommandNames.h"
#include "VhDataBase.h"
#include "VhFile.h"
#include "VhFileKind.h"
#include "VhICCProfileInfo.h"
#include "VhLanguage.h"
#include "VhObjectPtr.h"
#include "VhPDFXOutputIntents.h"

namespace
{
constexpr int32_t kIntentKindPDF = 12;
// Runs parallel to kIntentCommands: SendOutputIntent pairs the two by index, so a key and its
// command must keep the same position in both.
constexpr const char* kIntentKeys[4] = {"OutputConditionIdentifier", "OutputCondition", "Registry",
                                        "PDFXInfo"};
constexpr int32_t kIntentCommands[4] = {VhProfileMgrOutputConditionIdentifier,
                                        VhProfileMgrOutputCondition, VhProfileMgrRegistry,
                                        VhProfileMgrPDFXInfo};

// PDFDocEncoding 0x18..0x1F and 0x80..0xA0 where it leaves Latin-1; 0 is undefined.
constexpr uint16_t kPDFDocLow[8] = {0x02D8, 0x02C7, 0x02C6, 0x02D9, 0x02DD, 0x02DB, 0x02DA, 0x02DC};
constexpr uint16_t kPDFDocHigh[33] = {
    0x2022, 0x2020, 0x2021, 0x2026, 0x2014, 0x2013, 0x0192, 0x2044, 0x2039, 0x203A, 0x2212,
    0x2030, 0x201E, 0x201C, 0x201D, 0x2018, 0x2019, 0x201A, 0x2122, 0xFB01, 0xFB02, 0x0141,
    0x0152, 0x0160, 0x0178, 0x017D, 0x0131, 0x0142, 0x0153, 0x0161, 0x017E, 0x0000, 0x20AC};

// Writes one to three bytes, which covers codes up to 0xFFFF; the PDFDocEncoding tables hold
// nothing larger. Example: 0x2022 becomes E2 80 A2.
void IntentAppendUTF8(std::string& out, uint32_t code)
{
    if (code < 0x80)
    {
        out += char(code);
    }
    else if (code < 0x800)
    {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    }
    else
    {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

// A PDF/X capable profile: a CMYK printer, or a device link to CMYK.
bool IntentCapable(const VhICCHeader& header)
{
    // In a device link the header's pcs field holds the output colour space, which is why the
    // second test looks there and not at colorSpace.
    return (header.deviceClass == VhFourCC("prtr") && header.colorSpace == VhFourCC("CMYK")) ||
           (header.deviceClass == VhFourCC("link") && header.pcs == VhFourCC("CMYK"));
}

// A missing key and a value of another type both give an empty string, so callers can't tell them
// apart.
VhString IntentString(const PDFObj& dict, const char* key)
{
    const PDFObj value = dict.DictLookup(PDFKey(key)).Fetch();
    if (value.GetType() != PDFObjString) return VhString("");
    VhString bytes;
    value.GetString(bytes);
    return VhPDFTextToUTF8(bytes);
}
} // namespace

// Text starting with the bytes FE FF is big-endian UTF-16; anything else is read byte by byte as
// PDFDocEncoding. Bytes outside the two remapped ranges keep their value as the code point, so
// 0xE9 stays U+00E9.
VhString VhPDFTextToUTF8(const VhString& bytes)
{
    const int32_t n = bytes.Length();
    const auto byteAt = [&bytes](int32_t i) { return uint8_t(bytes.CStr()[i]); };
    if (n >= 2 && byteAt(0) == 0xFE && byteAt(1) == 0xFF)
        return bytes.UTF16ToUTF8WithByteOrder(VhBigEndian);
    std::string out;
    for (int32_t i = 0; i < n; ++i)
    {
        const uint8_t b = byteAt(i);
        uint32_t code = b;
        if (b >= 0x18 && b <= 0x1F) code = kPDFDocLow[b - 0x18];
        if (b >= 0x80 && b <= 0xA0) code = kPDFDocHigh[b - 0x80];
        // Catches undefined table entries such as 0x9F and also a literal zero byte; both come out
        // as the replacement character.
        if (code == 0) code = 0xFFFD;
        IntentAppendUTF8(out, code);
    }
    return VhString(out.c_str(), int32_t(out.size()));
}

// Calls take once per PDF/X intent, in array order, and returns how many there were. A document
// without an OutputIntents array gives 0 and no call. The caller opens and closes the stream.
int32_t VhReadPDFXOutputIntents(VhStream* input,
                                const std::function<void(const VhPDFXOutputIntent&)>& take)
{
    VhObjectPtr<PDFDoc> doc(new PDFDoc, true);
    doc->Open(input, false, false, false);
    const PDFObj intents = doc->GetRoot().Fetch().DictLookup(PDFKey("OutputIntents")).Fetch();
    if (intents.GetType() != PDFObjArray) return 0;
    int32_t count = 0;
    for (int32_t i = 0; i < intents.ArrayCount(); ++i)
    {
        const PDFObj intent = intents.ArrayGet(i).Fetch();
        if (intent.GetType() != PDFObjDict) continue;
        // Both names must match, so intents of other subtypes are passed over without being
        // counted.
        if (!intent.DictLookup(PDFKey("Type")).Fetch().IsName("OutputIntent") ||
            !intent.DictLookup(PDFKey("S")).Fetch().IsName("GTS_PDFX"))
            continue;
        VhPDFXOutputIntent values;
        values.identifier = IntentString(intent, "OutputConditionIdentifier");
        values.condition = IntentString(intent, "OutputCondition");
        values.info = IntentString(intent, "Info");
        values.registry = IntentString(intent, "RegistryName");
        take(values);
        ++count;
    }
    return count;
}

// A profile that isn't capable gets disabled fields with empty text, even if info values are
// stored for it.
void VhAppProfileMgrWindow::SendOutputIntent()
{
    const bool capable = IntentCapable(m_Profile->GetHeader());
    SendEnable(VhProfileMgrImportPDFX, capable);
    for (const int32_t command : kIntentCommands)
        SendEnable(command, capable);
    for (int32_t i = 0; i < 4; ++i)
        SendToWindow(kIntentCommands[i], 0,
                     capable ? GetInfoValue(kIntentKeys[i], VhString("")) : VhString(""));
}

void VhAppProfileMgrWindow::ImportOutputIntent(const VhString& path)
{
    const VhFileSpec spec(path);
    bool imported = false;
    const int32_t kind = VhDetectFileKind(spec);
    if (kind == kIntentKindPDF)
    {
        VhObjectPtr<VhFile> file(new VhFile(spec, VhFileModeRead), true);
        file->Open(VhFileModeRead);
        imported = VhReadPDFXOutputIntents(file.Get(),
                                           [this](const VhPDFXOutputIntent& intent)
                                           {
                                               // The four values are overwritten for each intent,
                                               // so with several PDF/X intents the last one stays.
                                               // Note the changed names: the PDF's Info goes to
                                               // PDFXInfo and RegistryName to Registry.
                                               SetInfoValue("OutputConditionIdentifier",
                                                            intent.identifier);
                                               SetInfoValue("OutputCondition", intent.condition);
                                               SetInfoValue("PDFXInfo", intent.info);
                                               SetInfoValue("Registry", intent.registry);
                                           }) > 0;
        file->Close();
    }
    else if (kind == VhFileKindProfile)
    {
        VhObjectPtr<VhICCProfile> other(new VhICCProfile(), true);
        other->ReadFile(spec, VhICCReadAll);
        VhDataBase info;
        VhGetProfileInfo(info, *other, nullptr);
        // The identifier decides whether the other profile counts as a source. The remaining keys
        // may be missing; they are then written as empty strings, so no older value is left beside
        // the new identifier.
        if (info.HasKey("OutputConditionIdentifier"))
        {
            for (const char* key :
                 {"OutputConditionIdentifier", "OutputCondition", "PDFXInfo", "Registry"})
                SetInfoValue(key, info.GetString(key, ""));
            imported = true;
        }
    }
    if (imported)
    {
        SendOutputIntent();
        SendToWindow(VhShowNotification, 0, VhString(""), 0);
    }
    else
    {
        SendToWindow(VhShowNotification, 0,
                     VhTranslateText("The file doesn't contain PDF-X information",
                                     "The file doesn't contain PDF-X information"),
                     VhShowAlert);
    }
}
