#pragma once

#include "VhDateTime.h"
#include "VhFileSpec.h"
#include "VhObject.h"
#include "VhRefArray.h"
#include "VhString.h"
#include "VhVector.h"

#include <cstdint>
#include <vector>

class VhColorLinearization;
class VhCurveLinearization;
class VhICCTag;
class VhMatrix;
class VhProgress;
class VhRGBXYZBaseTrafo;
class VhTrafo;
class VhTrafoList;
class VhVectorLinearization;
class VhStream;
class VhXStream;

constexpr uint32_t VhICCMagic = VhFourCC("acsp");
constexpr uint32_t VhICCVersion2 = 0x02400000;
constexpr uint32_t VhICCVersion4 = 0x04200000;
// Versions from here on are treated as version 4.
constexpr uint32_t VhICCVersion4Min = 0x04000000;

constexpr uint32_t VhICCClassMonitor = VhFourCC("mntr");
constexpr uint32_t VhICCClassPrinter = VhFourCC("prtr");
constexpr uint32_t VhICCClassInput = VhFourCC("scnr");
constexpr uint32_t VhICCClassLink = VhFourCC("link");
constexpr uint32_t VhICCClassAbstract = VhFourCC("abst");
constexpr uint32_t VhICCClassColorSpace = VhFourCC("spac");
constexpr uint32_t VhICCClassNamedColor = VhFourCC("nmcl");

// Read modes: the header only, header and tag directory (tags without data), everything.
constexpr int32_t VhICCReadHeader = 0;
constexpr int32_t VhICCReadDirectory = 1;
constexpr int32_t VhICCReadAll = 2;

// Version flags of Write and SetVersion; 0 keeps the version.
constexpr int32_t VhICCWriteVersion2 = 2;
constexpr int32_t VhICCWriteVersion4 = 4;

// The rights notice of the profiles the engine computes when no other is given.
constexpr const char* VhICCDefaultCopyright =
    "Copyright (c) Pelto3 colour engine. All rights reserved.";

// Rendering-intent arguments of the profile transforms: the header's own intent, and the flag that
// asks a PCS-to-device transform to mark colours out of gamut.
constexpr int32_t VhICCHeaderIntent = 20;
constexpr int32_t VhICCIntentMarkOutOfGamut = 0x40;
// Grid size of CreateDeviceToPCSTrafo that keeps the profile's own tables.
constexpr int32_t VhICCOwnTables = -3;

constexpr uint32_t VhICCMaxTagCount = 1000;
constexpr uint32_t VhICCHeaderSize = 128;
// Tag count and one 12-byte table entry per tag follow the header.
constexpr uint32_t VhICCTagTableEntrySize = 12;

// The 128-byte profile header, every field a host-order number in memory; signatures have their
// first character in the most significant byte.
struct VhICCHeader
{
    uint32_t size;
    uint32_t cmm;
    uint32_t version;
    uint32_t deviceClass;
    uint32_t colorSpace;
    uint32_t pcs;
    // Year, month, day, hour, minute, second.
    uint16_t date[6];
    uint32_t magic;
    uint32_t platform;
    uint32_t flags;
    uint32_t manufacturer;
    uint32_t model;
    // High word first.
    uint32_t attributes[2];
    uint32_t renderingIntent;
    // s15Fixed16 X, Y, Z.
    int32_t illuminant[3];
    uint32_t creator;
    uint8_t profileID[16];
    uint8_t reserved[28];
};
static_assert(sizeof(VhICCHeader) == VhICCHeaderSize, "the header is laid out as in the file");

// Converts between file order (big-endian) and host order, field group by field group; the profile
// ID and the reserved bytes stay as they are. The same call serves both directions.
void VhICCSwapHeader(VhICCHeader& header);

// An ICC profile in memory: the header, the ordered tag directory and the name of the source it was
// read from. The profile holds one reference on every tag; at most one tag per signature.
class VhICCProfileBasic : public VhObject
{
public:
    VhICCProfileBasic();
    // Shares the other profile's tags: the same tag objects, each retained once more.
    VhICCProfileBasic(const VhICCProfileBasic& other);
    VhICCProfileBasic& operator=(const VhICCProfileBasic& other);
    ~VhICCProfileBasic() override;

    VH_CAST_CLASS(VhICCProfileBasic, VhObject)

    virtual VhICCHeader& GetHeader();
    const VhICCHeader& GetHeader() const { return m_Header; }
    virtual VhString& GetDescription(VhString& out);
    // A null tag is ignored. Without adopt the profile retains the tag; a tag of the same signature
    // is released and the new one goes to the end of the directory.
    virtual void AddTag(VhICCTag* tag, bool adopt);
    // The first tag of that signature; with validOnly null when its type does not suit the
    // signature.
    virtual VhICCTag* FindTag(uint32_t signature, bool validOnly = true);
    virtual int32_t GetTagCount() const;
    // VhIndexError outside 0 .. count - 1.
    virtual VhICCTag* GetTagAt(int32_t index) const;
    // The text of a valid 'text', 'desc', 'mluc' or 'csed' tag; empty otherwise.
    virtual VhString& GetTagText(VhString& out, uint32_t signature);
    // Changes the text of an existing valid 'text', 'desc' or 'mluc' tag; nothing otherwise.
    virtual void SetTagText(uint32_t signature, const VhString& text);
    virtual void RemoveAllTags();
    virtual void RemoveTag(uint32_t signature);
    // inList true removes the listed signatures, false keeps only those.
    virtual void RemoveTags(const std::vector<uint32_t>& signatures, bool inList);

    // Reads a profile that begins at the stream's position (modes VhICCReadHeader to
    // VhICCReadAll). Offsets and sizes are checked against the end of the stream before anything
    // is read or allocated: a profile that does not fit is VhFormatErr.
    virtual void Read(VhStream& stream, int32_t mode);
    // Writes at the stream's position; the profile ID bytes are written as zero. Changes the
    // version (flags), the tag order (sort), every tag's offset and the header's size first.
    virtual void Write(VhStream& stream, int32_t versionFlags, bool sort);
    virtual void ReadFile(const VhFileSpec& spec, int32_t mode);
    // Writes a new file beside the target, stores the profile ID of a version-4 profile in it and
    // renames it into place: on any error the old file stays and the error is thrown.
    virtual void WriteFile(const VhFileSpec& spec, int32_t versionFlags, bool sort);
    // Flag 2 sets version 2.4, else flag 4 version 4.2; then 'desc' and 'cprt' get the types of
    // the version and the colourant tables its PCS encoding.
    virtual void SetVersion(int32_t versionFlags);
    virtual VhString& GetSourceName(VhString& out) const;
    virtual void SetSourceName(const VhString& name);
    virtual void GetProfileID(uint8_t id[16]) const;
    virtual void SetProfileID(const uint8_t id[16]);
    // One labelled line per header field ("Size:" to "Profile ID:"), written in one piece.
    virtual void WriteHeaderText(VhXStream& out);
    // Takes back the fields whose labels carry a usable value; size and profile ID are not read.
    // Every value is read before the header changes: a date that does not parse is VhFormatErr
    // and leaves the header as it was.
    virtual void ReadHeaderText(const VhString& text);
    virtual VhString GetSummaryText();
    // Offsets from 132 + 12 n on, each element on a multiple of 4; the header's size.
    virtual void LayoutTags();
    // The canonical order: desc, cprt, wtpt, bkpt, kTRC, the matrix and TRC tags, the LUT tags,
    // gamt, then every other tag in the order the profile holds them.
    virtual void SortTags();
    virtual void ReadTagData(VhICCTag* tag, VhStream& stream);
    virtual void WriteTagData(VhICCTag* tag, VhStream& stream);

    // The ICC intent of an engine rendering-intent id.
    void SetRenderingIntent(int32_t intent);
    VhDateTime GetCreationDate() const;
    bool IsVersion4() const { return m_Header.version >= VhICCVersion4Min; }

    // The rank of a signature in the canonical order; every unlisted signature ranks last.
    static int32_t TagRank(uint32_t signature);

    // Makes the profile a named-colour profile ('nmcl') of the colours: a device block, the PCS
    // block and one name per colour (what a chart's named colours give). Colour space is the
    // device block's type when it is a known one, else 'CMYK'; PCS the PCS block's type when it
    // is 'XYZ ' or 'Lab ', else the colours are converted to 'Lab '.
    virtual void BuildNamedColorProfile(const VhMatrix& device, const VhMatrix& pcs,
                                        const VhRefArray<VhString>& names);

protected:
    VhICCHeader m_Header;
    std::vector<VhICCTag*> m_Tags;
    VhString m_SourceName;

private:
    void ShareTags(const VhICCProfileBasic& other);
    // Gives a colourant table the PCS encoding of the profile's version; other tags stay.
    void SetColorantEncoding(VhICCTag* tag) const;
    void ReadTagDirectory(VhStream& stream, int64_t start, int64_t end);
};

// The profile with typed access to the common tags. Transforms from profiles build on it.
class VhICCProfile : public VhICCProfileBasic
{
public:
    VhICCProfile() = default;
    VhICCProfile(const VhICCProfile& other) = default;
    VhICCProfile& operator=(const VhICCProfile& other) = default;

    VH_CAST_CLASS(VhICCProfile, VhICCProfileBasic)

    // Creates a 'text' tag when no valid tag of the signature exists.
    void SetTagText(uint32_t signature, const VhString& text) override;

    // Each setter makes a new tag and replaces one of the same signature.
    virtual void SetTextTag(uint32_t signature, const VhString& text);
    // language: language and country as four characters; 0 is the tag type's default.
    virtual void SetDescriptionTag(const VhString& text, uint32_t language = 0);
    virtual void SetCopyrightTag(const VhString& text, uint32_t language = 0);
    // The colour on the engine's scale (white Y 100), converted to XYZ when it is of another
    // colour type, stored times 0.01.
    virtual void SetXYZTag(uint32_t signature, const VhVector& color);
    // Curve samples on 0..1; one value is a gamma.
    virtual void SetCurveTag(uint32_t signature, const VhVector& values);
    // The whole file as a 'data' tag; on a file error the profile stays as it was.
    virtual void SetDataTagFromFile(uint32_t signature, const VhFileSpec& spec);

    // XYZ of 'rXYZ', 'gXYZ', 'bXYZ' times 100; VhMissingICCTag when one is missing.
    virtual void GetPrimaries(VhVector& red, VhVector& green, VhVector& blue);
    // 'bkpt' times 100; without it black, or the computed black point with compute.
    virtual VhVector& GetMediaBlackPoint(VhVector& out, bool compute);
    // 'wtpt' times 100, D50 without it; a display profile asked with monitor answers D50.
    virtual VhVector& GetMediaWhitePoint(VhVector& out, bool monitor);
    // The display's own white, times 100: a version-4 display profile holds D50 in 'wtpt' by
    // rule, and its 'chad' takes that back to the display's white; any other profile answers its
    // media white (monitor flag clear).
    VhVector& GetDisplayWhitePoint(VhVector& out);
    // 'lumi' as stored; the display white scaled to the luminance's Y when X or Z is not positive.
    virtual VhVector& GetLuminance(VhVector& out);
    // The PCS black sent to the device and back (intentToDevice, then intentBack on the own
    // tables); XYZ black for a non-CIE PCS or when a transform fails.
    virtual VhVector& ComputeBlackPoint(VhVector& out, int32_t intentToDevice, int32_t intentBack);
    // The device value of the darkest colour the profile prints, found on the neutrals of its
    // PCS-to-device table whatever its PCS; totalInk (when given) the most ink the profile prints.
    virtual VhVector& GetBlackDeviceValue(VhVector& out, int32_t intent, double* totalInk);
    // Lab black points with L* at most 50; XYZ black for a non-CIE PCS. The setting "UseOldBPC"
    // selects the earlier methods.
    virtual VhVector& GetBlackPoint(VhVector& out, int32_t intent, VhVector* deviceValue,
                                    bool neutral);
    // The black that black-point compensation maps to: the dark end of the PCS round trip.
    virtual VhVector& GetBPCBlackPoint(VhVector& out, int32_t intent, VhVector* deviceValue,
                                       bool neutral);
    virtual VhVector& GetBlackPointOld(VhVector& out, int32_t intent, VhVector* deviceValue);
    // VhIndexError when the round trip has no sample in the fitting window.
    virtual VhVector& GetBPCBlackPointOld(VhVector& out, int32_t intent, VhVector* deviceValue);

    // Transforms from the profile's tags, one reference for the caller. Intents are the engine's
    // ids; VhICCHeaderIntent stands for the header's intent.
    virtual uint32_t GetA2BTagForIntent(int32_t intent);
    virtual uint32_t GetB2ATagForIntent(int32_t intent);
    // gridSize VhICCOwnTables keeps the transform built from the tags; any other value samples a
    // link of that many points (or that link quality), never finer than the profile's own table
    // rounded up to a link size. outGridSize receives the grid size used (0 for the own tables).
    // VhTrafoCreationErr when nothing is built.
    virtual VhTrafo* CreateDeviceToPCSTrafo(int32_t intent, int32_t gridSize, int32_t* outGridSize);
    // With VhICCIntentMarkOutOfGamut the result marks colours the device cannot reproduce.
    virtual VhTrafo* CreatePCSToDeviceTrafo(int32_t intent);
    // A LUT tag between colours (engine scales) of its input and output types.
    virtual VhTrafoList* CreateLutTagTrafo(uint32_t signature);
    // The tag when present, else the fallback: 'A2B0'/'B2A0' for the others, the matrix/TRC model
    // for RGB, the gray TRC for gray; VhMissingICCTag otherwise.
    virtual VhTrafoList* CreateA2B0Trafo(int32_t intent);
    virtual VhTrafoList* CreateA2B1Trafo(int32_t intent);
    virtual VhTrafoList* CreateA2B2Trafo(int32_t intent);
    virtual VhTrafoList* CreateB2A0Trafo(int32_t intent);
    virtual VhTrafoList* CreateB2A1Trafo(int32_t intent);
    virtual VhTrafoList* CreateB2A2Trafo(int32_t intent);
    // Absolute colorimetry: the relative tables and the adaptation between D50 and media white.
    virtual VhTrafoList* CreateAbsoluteDeviceToPCSTrafo(int32_t intent);
    virtual VhTrafoList* CreateAbsolutePCSToDeviceTrafo(int32_t intent);
    // The extended intents: a rendering transform between the PCS and the profile's tables.
    virtual VhTrafoList* CreateIntentDeviceToPCSTrafo(int32_t intent);
    virtual VhTrafoList* CreateIntentPCSToDeviceTrafo(int32_t intent);
    // Matrix/TRC model of RGB profiles: RGB 0..255 to XYZ and back.
    virtual VhTrafoList* CreateRGBToXYZTrafo(int32_t intent);
    virtual VhTrafoList* CreateXYZToRGBTrafo(int32_t intent);
    virtual void SetupRGBModel(VhRGBXYZBaseTrafo& model, int32_t intent);
    virtual void GetRGBTRC(VhVectorLinearization& linearization);
    // toPCS: engine gray to the PCS, else the PCS to engine gray.
    virtual VhTrafo* CreateGrayTRCTrafo(bool toPCS);
    virtual VhColorLinearization* CreateGrayLinearization();
    virtual void GetGrayTRC(VhVectorLinearization& linearization);
    // A 'curv' or 'para' tag as a curve on 0..1; VhMissingICCTag for any other tag or none.
    virtual void GetCurve(VhCurveLinearization& curve, uint32_t signature);
    // A new 'A2B0' ('mft2', 256-entry curves) sampled from the transform split into curves and
    // grid; the header's colour space and PCS become the transform's two types.
    virtual void SetA2B0FromTrafo(VhTrafo* trafo, int32_t gridPoints, VhProgress* progress);

    // VhICCHeaderIntent becomes the header's intent; any other intent stays.
    int32_t ResolveIntent(int32_t intent) const;

private:
    VhTrafoList* CreateTagOrFallback(uint32_t signature, int32_t intent);
    // An extended intent's tables with its rendering, device to PCS or (toPCS false) back.
    VhTrafoList* CreateIntentTrafo(int32_t intent, bool toPCS);
    // The black of GetBlackPoint (old: of GetBlackPointOld).
    VhVector& BlackPointOfTrafos(VhVector& out, int32_t intent, VhVector* deviceValue, bool neutral,
                                 bool old);
};

// The value of a header-text line: the text after the first tab that follows the label's first
// occurrence, up to the next line feed. False without a tab, without a line feed or for an
// empty value.
bool VhFindHeaderValue(const VhString& text, const char* label, VhString& value);

// A profile given as a file or as an object in memory.
class VhICCProfileSpec : public VhFileSpec
{
public:
    VhICCProfileSpec() = default;
    explicit VhICCProfileSpec(const VhFileSpec& spec);
    // adopt: the profile spec takes over the caller's reference, else it retains the profile.
    VhICCProfileSpec(VhICCProfile* profile, bool adopt);
    VhICCProfileSpec(const VhICCProfileSpec& other);
    VhICCProfileSpec& operator=(const VhICCProfileSpec& other);
    ~VhICCProfileSpec() override;

    // The held profile retained for the caller, else a new profile read completely from the file;
    // the caller owns one reference either way.
    VhICCProfile* GetProfile() const;
    bool HasProfile() const { return m_Profile != nullptr; }

private:
    VhICCProfile* m_Profile = nullptr;
};

// MD5 digests over a whole stream: the profile ID (bytes 44-47, 64-67 and 84-99 taken as zero) and
// the plain digest of every byte. Either output may be null.
void VhComputeProfileDigests(VhStream& stream, uint8_t* profileID, uint8_t* digest);
void VhComputeProfileFileDigests(const VhFileSpec& spec, uint8_t* profileID, uint8_t* digest);
// Computes the profile ID of a written profile file and stores it at byte 84.
void VhWriteProfileID(const VhFileSpec& spec);
