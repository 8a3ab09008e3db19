#pragma once

#include "VhIntern.h"

// The names of one document read from a file, so that they go with the document. A text nobody
// else has interned lives here; one interned process-wide gets that pointer. Texts interned
// process-wide only later are matched through Find.
class PDFNamePool
{
public:
    PDFNamePool() = default;
    ~PDFNamePool();
    PDFNamePool(const PDFNamePool&) = delete;
    PDFNamePool& operator=(const PDFNamePool&) = delete;

    const char* Intern(const char* name);
    // The pool's own copy of the text, or null.
    const char* Find(const char* name) const;

private:
    VhNameTree* m_Root = nullptr;
};
