#include "PDFError.h"

#include "VhError.h"

// PDF errors carry flag 2, which sets them apart from the errors of the base library.
static constexpr int32_t kPDFErrorFlags = 2;

void VhThrowPDFError(int32_t number, const VhString& text, const char* file, int32_t line)
{
    VhString message = text;
    if (message.IsEmpty())
        message = number == PDFErrPasswordRequired
                      ? VhString("A password is required for this PDF file.")
                      : VhString::Format("PDF error %d", number);
    throw VhError(VhPDFErr, message.CStr(), file, line, kPDFErrorFlags);
}
