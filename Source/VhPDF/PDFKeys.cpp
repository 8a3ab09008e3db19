/*
 * Supplies PDF names as interned strings, so that other code can compare them by pointer instead
 * of by text. The PDFKey functions intern whatever name they are given, and the functions without
 * arguments each return one fixed name. Those keep their pointer in a local static, so the intern
 * table is asked only on the first call. A pointer to equal text that was not interned will not
 * match.
 */
#include "PDFKeys.h"

#include "VhIntern.h"

// Goes to the intern table on every call; code that needs a name often should keep the result.
const char* PDFKey(const char* name)
{
    return VhIntern(name, true);
}

const char* PDFKey(const VhString& name)
{
    return VhInternString(name, true);
}

// The pattern for all fixed names below: the static is set when the function first runs, which C++
// guarantees to happen once even with several threads.
const char* PDFKeyLength()
{
    static const char* const key = VhIntern("Length", true);
    return key;
}

const char* PDFKeyFilter()
{
    static const char* const key = VhIntern("Filter", true);
    return key;
}

const char* PDFKeyDecodeParms()
{
    static const char* const key = VhIntern("DecodeParms", true);
    return key;
}

const char* PDFKeyF()
{
    static const char* const key = VhIntern("F", true);
    return key;
}

const char* PDFKeyFFilter()
{
    static const char* const key = VhIntern("FFilter", true);
    return key;
}

const char* PDFKeyFDecodeParms()
{
    static const char* const key = VhIntern("FDecodeParms", true);
    return key;
}

const char* PDFKeyV()
{
    static const char* const key = VhIntern("V", true);
    return key;
}

const char* PDFKeyR()
{
    static const char* const key = VhIntern("R", true);
    return key;
}

const char* PDFKeyO()
{
    static const char* const key = VhIntern("O", true);
    return key;
}

const char* PDFKeyU()
{
    static const char* const key = VhIntern("U", true);
    return key;
}

const char* PDFKeyP()
{
    static const char* const key = VhIntern("P", true);
    return key;
}

const char* PDFKeyEncryptMetadata()
{
    static const char* const key = VhIntern("EncryptMetadata", true);
    return key;
}

const char* PDFKeyStmF()
{
    static const char* const key = VhIntern("StmF", true);
    return key;
}

const char* PDFKeyStrF()
{
    static const char* const key = VhIntern("StrF", true);
    return key;
}

const char* PDFKeyCF()
{
    static const char* const key = VhIntern("CF", true);
    return key;
}

const char* PDFKeyCFM()
{
    static const char* const key = VhIntern("CFM", true);
    return key;
}

const char* PDFKeyIdentity()
{
    static const char* const key = VhIntern("Identity", true);
    return key;
}

const char* PDFKeyV2()
{
    static const char* const key = VhIntern("V2", true);
    return key;
}

const char* PDFKeyAESV2()
{
    static const char* const key = VhIntern("AESV2", true);
    return key;
}

// A private key: the path of a raster image whose pixel bytes are the stream's data.
const char* PDFKeyPixMap()
{
    static const char* const key = VhIntern("_Vh_PIXMAP", true);
    return key;
}
