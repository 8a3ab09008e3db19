#!/usr/bin/env python3
"""Writes the PDF/X output-intent fixtures of the profile manager's tests into a folder.

Each file is a one-page PDF whose catalog carries an OutputIntents array; the cross-reference
table is computed, so qpdf --check finds nothing to mend.
"""
import sys
from pathlib import Path


def utf16(text):
    return "<FEFF" + text.encode("utf-16-be").hex().upper() + ">"


def write_pdf(path, intents, extra_objects=()):
    objects = [
        "<< /Type /Catalog /Pages 2 0 R /OutputIntents 4 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>",
        "[" + " ".join(intents) + "]",
    ]
    objects.extend(extra_objects)
    out = bytearray(b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n")
    offsets = []
    for number, body in enumerate(objects, start=1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % number + body.encode("latin-1") + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for offset in offsets:
        out += b"%010d 00000 n \n" % offset
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
    Path(path).write_bytes(bytes(out))


def main(folder):
    folder = Path(folder)
    folder.mkdir(parents=True, exist_ok=True)
    # A PDF/A intent first, then the PDF/X one through a reference; the condition uses the
    # PDFDocEncoding em dash (0x84) and the information text is UTF-16BE.
    write_pdf(folder / "pdfx.pdf",
              ["<< /Type /OutputIntent /S /GTS_PDFA1 /OutputConditionIdentifier (sRGB) >>",
               "5 0 R"],
              ["<< /Type /OutputIntent /S /GTS_PDFX /OutputConditionIdentifier (FOGRA39) "
               "/OutputCondition (Coated \x84 FOGRA39) /RegistryName (http://www.color.org) "
               "/Info " + utf16("Offset \u2013 Bogen \u00e4") + " >>"])
    write_pdf(folder / "pdfa.pdf",
              ["<< /Type /OutputIntent /S /GTS_PDFA1 /OutputConditionIdentifier (sRGB) "
               "/Info (sRGB IEC61966-2.1) >>"])
    write_pdf(folder / "name.pdf",
              ["<< /Type /OutputIntent /S /GTS_PDFX /OutputConditionIdentifier /FOGRA39 "
               "/OutputCondition (Named) /RegistryName (reg) /Info (info) >>"])
    write_pdf(folder / "noinfo.pdf",
              ["<< /Type /OutputIntent /S /GTS_PDFX /OutputConditionIdentifier (CGATS21) "
               "/OutputCondition (Web) /RegistryName (reg) >>"])


if __name__ == "__main__":
    main(sys.argv[1])
