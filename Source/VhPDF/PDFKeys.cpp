#include "PDFKeys.h"

#include "VhIntern.h"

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

// A private key: the path of a raster image whose pixel bytes are the stream's data.
const char* PDFKeyPixMap()
{
    static const char* const key = VhIntern("_Vh_PIXMAP", true);
    return key;
}
