"""Dumps an IT8/CGATS file as LittleCMS 2 reads it (cmsIT8LoadFromMem through ctypes on
liblcms2.so.2), for the measurement-file tests. Output, one item a line:
  TABLES n / TYPE sheet type / PROP key<TAB>value / FIELD name / SETS n / ROW v1<TAB>v2...
Numbers of the data section are printed as Python's shortest round-trip text of float(text);
other data as the text LittleCMS keeps. Exit code 2 when LittleCMS rejects the file."""
import ctypes
import sys

lcms = ctypes.CDLL("liblcms2.so.2")
lcms.cmsIT8LoadFromMem.restype = ctypes.c_void_p
lcms.cmsIT8LoadFromMem.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_uint32]
lcms.cmsIT8Free.argtypes = [ctypes.c_void_p]
lcms.cmsIT8TableCount.argtypes = [ctypes.c_void_p]
lcms.cmsIT8GetSheetType.restype = ctypes.c_char_p
lcms.cmsIT8GetSheetType.argtypes = [ctypes.c_void_p]
lcms.cmsIT8EnumProperties.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.POINTER(ctypes.c_char_p))]
lcms.cmsIT8GetProperty.restype = ctypes.c_char_p
lcms.cmsIT8GetProperty.argtypes = [ctypes.c_void_p, ctypes.c_char_p]
lcms.cmsIT8EnumDataFormat.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.POINTER(ctypes.c_char_p))]
lcms.cmsIT8GetDataRowCol.restype = ctypes.c_char_p
lcms.cmsIT8GetDataRowCol.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
lcms.cmsIT8GetPropertyDbl.restype = ctypes.c_double
lcms.cmsIT8GetPropertyDbl.argtypes = [ctypes.c_void_p, ctypes.c_char_p]


def text(raw):
    return raw.decode("latin-1") if raw is not None else ""


def main():
    data = open(sys.argv[1], "rb").read()
    buffer = ctypes.create_string_buffer(data, len(data))
    handle = lcms.cmsIT8LoadFromMem(None, buffer, len(data))
    if not handle:
        print("REJECTED")
        return 2
    out = ["TABLES %d" % lcms.cmsIT8TableCount(handle), "TYPE " + text(lcms.cmsIT8GetSheetType(handle))]
    names = ctypes.POINTER(ctypes.c_char_p)()
    for i in range(lcms.cmsIT8EnumProperties(handle, ctypes.byref(names))):
        out.append("PROP %s\t%s" % (text(names[i]), text(lcms.cmsIT8GetProperty(handle, names[i]))))
    fields = ctypes.POINTER(ctypes.c_char_p)()
    count = lcms.cmsIT8EnumDataFormat(handle, ctypes.byref(fields))
    for i in range(count):
        out.append("FIELD " + text(fields[i]))
    sets = int(lcms.cmsIT8GetPropertyDbl(handle, b"NUMBER_OF_SETS"))
    out.append("SETS %d" % sets)
    for row in range(sets):
        values = []
        for col in range(count):
            value = text(lcms.cmsIT8GetDataRowCol(handle, row, col))
            try:
                values.append(repr(float(value)))
            except ValueError:
                values.append(value)
        out.append("ROW " + "\t".join(values))
    lcms.cmsIT8Free(handle)
    sys.stdout.write("\n".join(out) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
