/*
 * Maps a file kind number to a newly allocated report writer that the caller owns, and raises
 * VhGeneralErr for a kind without one.
 */
#include "VhDocWriter.h"

#include "VhDocWriterRecorder.h"
#include "VhError.h"
#include "VhGlobalData.h"
#include "VhHTMLWriter.h"
#include "VhPDFWriter.h"
#include "VhTextWriter.h"
#include "VhXMLWriter.h"

VhDocWriter* CreateDocWriter(int32_t kind)
{
    switch (kind)
    {
    case 1:
        // VhDocWriterRecorder::Save reads this same switch to choose its text form, so both places
        // must use the same key.
        if (VhGlobalDataGetBool("DocWriterRecorderText", false, true))
            return new VhDocWriterRecorder;
        return new VhTextWriter;
    case 12:
        return new VhPDFWriter;
    case 15:
        return new VhHTMLWriter;
    case 25:
        return new VhXMLWriter;
    default:
        VH_THROW_MSG(VhGeneralErr,
                     VhString::Format("no report writer for file kind %d", kind).CStr());
    }
}
