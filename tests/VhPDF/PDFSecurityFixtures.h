/*
 * Turns a text listing of encrypted PDF files into plain structs, and rebuilds from each struct
 * the Encrypt dictionary and ID array that a security handler is set up with. The parser goes line
 * by line: a "case" line opens a new record and the lines after it fill that record. Byte values
 * are written as hex in the listing and decoded while parsing, so the structs hold raw bytes,
 * zeros included. The two builders make new objects on each call and leave the case as it is, so
 * one case can serve several handlers.
 */
#pragma once

#include "PDFDoc.h"

#include "VhIntern.h"
#include "VhString.h"
#include "VhTestSupport.h"

#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

// Files qpdf encrypted and what qpdf says about them (tests/data/pdfsecurity/security.txt).
struct PDFSecurityObject
{
    // "stream", "metadata" (a metadata stream) or "string" (the Info's Title).
    std::string kind;
    int32_t number = 0;
    int32_t generation = 0;
    // The bytes as they sit in the file; plain is what they must decrypt to.
    std::string stored;
    std::string plain;
};

struct PDFSecurityCase
{
    std::string name;
    // Kept in the order of the listing, not sorted by key: a test takes the second entry by
    // position as the revision R, so the order of the "int" lines matters.
    std::vector<std::pair<std::string, int32_t>> ints;
    std::vector<std::pair<std::string, std::string>> strings;
    std::vector<std::pair<std::string, std::string>> names;
    // Crypt filter name and its CFM.
    std::vector<std::pair<std::string, std::string>> filters;
    // -1: no EncryptMetadata entry.
    int32_t encryptMetadata = -1;
    std::string id;
    int32_t encryptObject = 0;
    bool authenticated = false;
    std::string key;
    std::vector<PDFSecurityObject> objects;
};

inline std::filesystem::path PDFSecurityDataFolder()
{
    return std::filesystem::path(VH_TEST_DATA_DIR) / "pdfsecurity";
}

inline std::string PDFHexBytes(const std::string& hex)
{
    std::string bytes;
    // Takes two digits at a time: "41ff" gives the bytes 0x41 and 0xFF. An odd last digit is
    // dropped, empty input gives an empty string, and std::stoi throws on a pair such as "zz".
    for (size_t at = 0; at + 1 < hex.size(); at += 2)
        bytes += char(std::stoi(hex.substr(at, 2), nullptr, 16));
    return bytes;
}

inline VhString PDFByteString(const std::string& bytes)
{
    // The length goes along because the bytes may hold zeros, where a C string would end.
    return VhString(bytes.data(), int32_t(bytes.size()), true);
}

inline std::vector<PDFSecurityCase> PDFSecurityCases()
{
    std::vector<PDFSecurityCase> cases;
    std::istringstream text(VhReadTestFile(PDFSecurityDataFolder() / "security.txt"));
    std::string line;
    while (std::getline(text, line))
    {
        std::istringstream words(line);
        std::string what;
        words >> what;
        if (what == "case") cases.emplace_back(), words >> cases.back().name;
        // Lines ahead of the first "case" are skipped; back() on an empty vector would be
        // undefined.
        if (cases.empty()) continue;
        // Taken anew for each line, since emplace_back may move the records to other storage.
        PDFSecurityCase& c = cases.back();
        std::string key;
        std::string value;
        if (what == "int")
        {
            int32_t number = 0;
            words >> key >> number;
            c.ints.emplace_back(key, number);
        }
        else if (what == "string")
        {
            words >> key >> value;
            c.strings.emplace_back(key, PDFHexBytes(value));
        }
        else if (what == "name")
        {
            words >> key >> value;
            c.names.emplace_back(key, value);
        }
        else if (what == "filter")
        {
            words >> key >> value;
            c.filters.emplace_back(key, value);
        }
        else if (what == "bool")
        {
            // The key is read only to get past it: whatever name a "bool" line has, its number
            // lands in encryptMetadata.
            words >> key >> c.encryptMetadata;
        }
        else if (what == "id")
        {
            words >> value;
            c.id = PDFHexBytes(value);
        }
        else if (what == "encryptobject")
        {
            words >> c.encryptObject;
        }
        else if (what == "authenticated")
        {
            // Without std::boolalpha the stream takes 0 or 1 here, not the words true and false.
            words >> c.authenticated;
        }
        else if (what == "key")
        {
            words >> value;
            c.key = PDFHexBytes(value);
        }
        else if (what == "object")
        {
            PDFSecurityObject object;
            std::string stored;
            std::string plain;
            words >> object.kind >> object.number >> object.generation >> stored >> plain;
            object.stored = PDFHexBytes(stored);
            object.plain = PDFHexBytes(plain);
            c.objects.push_back(object);
        }
    }
    return cases;
}

// The case's Encrypt dictionary as a direct value (the caller frees it or hands it on).
inline PDFObj PDFSecurityEncryptDict(const PDFSecurityCase& c)
{
    const PDFObj dict = PDFObj::NewDict();
    for (const auto& [key, number] : c.ints)
        dict.DictSet(VhIntern(key.c_str(), true), PDFObj::NewInt(number), true);
    for (const auto& [key, bytes] : c.strings)
        dict.DictSet(VhIntern(key.c_str(), true), PDFObj::NewString(PDFByteString(bytes)), true);
    for (const auto& [key, name] : c.names)
        dict.DictSet(VhIntern(key.c_str(), true), PDFObj::NewName(VhIntern(name.c_str(), true)),
                     true);
    // With -1 the entry is left out, so the handler meets a dictionary that lacks it instead of
    // one with a default; 0 is written as false.
    if (c.encryptMetadata >= 0)
        dict.DictSet(VhIntern("EncryptMetadata", true), PDFObj::NewBool(c.encryptMetadata != 0),
                     true);
    // Each pair becomes a dictionary of its own that holds only CFM: the pair StdCF and AESV2
    // gives /CF << /StdCF << /CFM /AESV2 >> >>. Without filters there is no CF entry at all.
    if (!c.filters.empty())
    {
        const PDFObj filters = PDFObj::NewDict();
        for (const auto& [name, method] : c.filters)
        {
            const PDFObj filter = PDFObj::NewDict();
            filter.DictSet(VhIntern("CFM", true), PDFObj::NewName(VhIntern(method.c_str(), true)),
                           true);
            filters.DictSet(VhIntern(name.c_str(), true), filter, true);
        }
        dict.DictSet(VhIntern("CF", true), filters, true);
    }
    return dict;
}

// The trailer's ID array: the first string twice, as qpdf writes it for a new file.
inline PDFObj PDFSecurityID(const PDFSecurityCase& c)
{
    const PDFObj id = PDFObj::NewArray(2);
    id.ArrayAppend(PDFObj::NewString(PDFByteString(c.id)));
    id.ArrayAppend(PDFObj::NewString(PDFByteString(c.id)));
    return id;
}
