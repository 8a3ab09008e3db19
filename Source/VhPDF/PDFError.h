#pragma once

#include "VhString.h"

#include <cstdint>

// The numbers that tell PDF errors apart; every one travels as VhError code 62 (VhPDFErr).
enum PDFErrorNumber : int32_t
{
    PDFErrExpectedBoolean = 1,
    PDFErrExpectedNumber = 2,
    PDFErrExpectedName = 3,
    PDFErrExpectedDict = 4,
    PDFErrExpectedArray = 5,
    PDFErrExpectedStream = 6,
    PDFErrExpectedNull = 7,
    PDFErrExpectedString = 8,
    PDFErrInvalidObj = 9,
    PDFErrMissingEntry = 10,
    PDFErrSyntax = 11,
    PDFErrNoHeader = 12,
    PDFErrNoStartXRef = 13,
    PDFErrBadFilterName = 14,
    PDFErrBadParm = 15,
    PDFErrNoMemory = 16,
    PDFErrFilterNotAvailable = 17,
    PDFErrInvalidColorSpace = 18,
    PDFErrRead = 20,
    PDFErrUnexpectedEOF = 21,
    PDFErrPasswordRequired = 22,
    PDFErrObjectMissing = 23,
};

// Throws VhError 62 with the text, or without one a text made from the number.
[[noreturn]] void VhThrowPDFError(int32_t number, const VhString& text, const char* file = nullptr,
                                  int32_t line = 0);
