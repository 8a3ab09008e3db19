#!/usr/bin/python3
"""LittleCMS as an independent oracle for the ICC profile tests (ctypes on liblcms2.so.2).

compare ORIG NEW [ORIG NEW ...]
    LittleCMS opens NEW, reads every tag it reads in ORIG, and transforms a grid of colours (device
    to Lab and Lab to device for every intent the profile supports, the profile alone for links
    and abstract profiles, the colour list for named-colour profiles) to the same numbers as with
    ORIG. One line per pair: "OK" or "FAIL <reason>".
id FILE
    The profile ID that cmsMD5computeID computes for the opened profile, as 32 hex digits.
stages FILE
    Every LUT tag (version 2 and 4) as the stages LittleCMS reads from it: a line "TAG STAGE" per
    stage ('cvst' curves, 'clut' grid, 'matf' matrix), then for curves one line of 16-bit table
    entries per curve, for a grid one line of its 16-bit node values, for a matrix one line of
    its values followed by the offsets.
evaluate FILE TAG STEPS
    The tag's pipeline (cmsPipelineEvalFloat) at every point of a grid of STEPS values 0..1 per
    input, the last input fastest: one line of outputs per point, six decimals.
transform FILE TAG STEPS
    The profile's transform that uses TAG ('A2Bn' device to Lab, 'B2An' Lab to device, intent n)
    against cmsCreateLab2Profile with cmsFLAGS_NOOPTIMIZE, in double, at every point of a grid
    of STEPS values 0..1 per input, the last input fastest: Lab inputs (also of Lab-to-Lab
    profiles) are L* = 100 t, a*, b* = -128 + 255 t. One line per point, six decimals: L*, a*, b* as they are, device
    values 0..1 (ink spaces divided by 100).
version4 FILE OUT
    FILE as version 4.3 with every LUT tag rewritten from the pipeline LittleCMS read (so 'mft1'
    and 'mft2' become 'mAB ' and 'mBA ') and the description and copyright rewritten as 'mluc',
    saved as OUT.
text FILE
    The description and the copyright as LittleCMS reads them (en_US), one a line as hex bytes:
    LittleCMS 2.14 hands the bytes of a version-2 text out as sign-extended characters, which
    come out as those bytes; real Unicode characters come out as UTF-8.
"""

import ctypes
import itertools
import struct
import sys

lcms = ctypes.CDLL("liblcms2.so.2")

c_void = ctypes.c_void_p
lcms.cmsOpenProfileFromFile.restype = c_void
lcms.cmsOpenProfileFromFile.argtypes = [ctypes.c_char_p, ctypes.c_char_p]
lcms.cmsCloseProfile.argtypes = [c_void]
lcms.cmsGetTagCount.argtypes = [c_void]
lcms.cmsGetTagSignature.restype = ctypes.c_uint32
lcms.cmsGetTagSignature.argtypes = [c_void, ctypes.c_uint32]
lcms.cmsReadTag.restype = c_void
lcms.cmsReadTag.argtypes = [c_void, ctypes.c_uint32]
lcms.cmsGetDeviceClass.restype = ctypes.c_uint32
lcms.cmsGetDeviceClass.argtypes = [c_void]
lcms.cmsGetColorSpace.restype = ctypes.c_uint32
lcms.cmsGetColorSpace.argtypes = [c_void]
lcms.cmsGetPCS.restype = ctypes.c_uint32
lcms.cmsGetPCS.argtypes = [c_void]
lcms.cmsChannelsOf.restype = ctypes.c_uint32
lcms.cmsChannelsOf.argtypes = [ctypes.c_uint32]
lcms.cmsFormatterForColorspaceOfProfile.restype = ctypes.c_uint32
lcms.cmsFormatterForColorspaceOfProfile.argtypes = [c_void, ctypes.c_uint32, ctypes.c_int]
lcms.cmsFormatterForPCSOfProfile.restype = ctypes.c_uint32
lcms.cmsFormatterForPCSOfProfile.argtypes = [c_void, ctypes.c_uint32, ctypes.c_int]
lcms.cmsCreateLab4Profile.restype = c_void
lcms.cmsCreateLab4Profile.argtypes = [c_void]
lcms.cmsIsIntentSupported.argtypes = [c_void, ctypes.c_uint32, ctypes.c_uint32]
lcms.cmsCreateTransform.restype = c_void
lcms.cmsCreateTransform.argtypes = [c_void, ctypes.c_uint32, c_void, ctypes.c_uint32,
                                    ctypes.c_uint32, ctypes.c_uint32]
lcms.cmsDoTransform.argtypes = [c_void, c_void, c_void, ctypes.c_uint32]
lcms.cmsDeleteTransform.argtypes = [c_void]
lcms.cmsNamedColorCount.restype = ctypes.c_uint32
lcms.cmsNamedColorCount.argtypes = [c_void]
lcms.cmsNamedColorInfo.argtypes = [c_void, ctypes.c_uint32, ctypes.c_char_p, ctypes.c_char_p,
                                   ctypes.c_char_p, ctypes.POINTER(ctypes.c_uint16),
                                   ctypes.POINTER(ctypes.c_uint16)]
lcms.cmsMD5computeID.argtypes = [c_void]
lcms.cmsGetHeaderProfileID.argtypes = [c_void, ctypes.c_char_p]
lcms.cmsGetProfileInfo.restype = ctypes.c_uint32
lcms.cmsGetProfileInfo.argtypes = [c_void, ctypes.c_uint32, ctypes.c_char_p, ctypes.c_char_p,
                                   c_void, ctypes.c_uint32]

# Messages of LittleCMS about the profiles under test are not the oracle's output.
ERROR_HANDLER_TYPE = ctypes.CFUNCTYPE(None, c_void, ctypes.c_uint32, ctypes.c_char_p)
ERROR_HANDLER = ERROR_HANDLER_TYPE(lambda *arguments: None)
lcms.cmsSetLogErrorHandler.argtypes = [ERROR_HANDLER_TYPE]
lcms.cmsSetLogErrorHandler(ERROR_HANDLER)


def sig(text):
    return struct.unpack(">I", text.encode("ascii"))[0]


CLASS_LINK, CLASS_ABSTRACT, CLASS_NAMED = sig("link"), sig("abst"), sig("nmcl")
SPACE_LAB, SPACE_XYZ, NAMED_COLOR2 = sig("Lab "), sig("XYZ "), sig("ncl2")
INK_SPACES = {sig(s) for s in ("CMY ", "CMYK")} | {sig("MCH%X" % i) for i in range(5, 16)}
TYPE_LAB_DBL = (1 << 22) | (10 << 16) | (3 << 3)
FLAGS = 0x0100  # cmsFLAGS_NOOPTIMIZE: the profile's own tables, not a resampled copy
INPUT, OUTPUT = 0, 1


class CLutData(ctypes.Structure):
    _fields_ = [("tab", c_void), ("params", c_void), ("entries", ctypes.c_uint32),
                ("floats", ctypes.c_int)]


class CurvesData(ctypes.Structure):
    _fields_ = [("count", ctypes.c_uint32), ("curves", ctypes.POINTER(c_void))]


class MatrixData(ctypes.Structure):
    _fields_ = [("double", ctypes.POINTER(ctypes.c_double)),
                ("offset", ctypes.POINTER(ctypes.c_double))]


for name, restype, argtypes in (
        ("cmsPipelineGetPtrToFirstStage", c_void, [c_void]), ("cmsStageNext", c_void, [c_void]),
        ("cmsStageType", ctypes.c_uint32, [c_void]), ("cmsStageData", c_void, [c_void]),
        ("cmsStageInputChannels", ctypes.c_uint32, [c_void]),
        ("cmsStageOutputChannels", ctypes.c_uint32, [c_void]),
        ("cmsGetToneCurveEstimatedTableEntries", ctypes.c_uint32, [c_void]),
        ("cmsGetToneCurveEstimatedTable", ctypes.POINTER(ctypes.c_uint16), [c_void])):
    getattr(lcms, name).restype = restype
    getattr(lcms, name).argtypes = argtypes

LUT_TYPES = (b"mft1", b"mft2", b"mAB ", b"mBA ")


def stages(path):
    """The stages of every LUT tag, as the stages command describes them."""
    data = open(path, "rb").read()
    handle = open_profile(path)
    lines = []
    for i in range(struct.unpack(">I", data[128:132])[0]):
        tag, offset = struct.unpack(">II", data[132 + 12 * i:140 + 12 * i])
        if data[offset:offset + 4] not in LUT_TYPES:
            continue
        name = struct.pack(">I", tag).decode("latin-1")
        pipeline = lcms.cmsReadTag(handle, tag)
        if not pipeline:
            lines.append(name + " unreadable")
            continue
        stage = lcms.cmsPipelineGetPtrToFirstStage(pipeline)
        while stage:
            kind = struct.pack(">I", lcms.cmsStageType(stage)).decode("latin-1")
            lines.append(name + " " + kind)
            if kind == "cvst":
                curves = CurvesData.from_address(lcms.cmsStageData(stage))
                for c in range(curves.count):
                    n = lcms.cmsGetToneCurveEstimatedTableEntries(curves.curves[c])
                    table = lcms.cmsGetToneCurveEstimatedTable(curves.curves[c])
                    lines.append(" ".join(str(table[k]) for k in range(n)))
            elif kind == "clut":
                clut = CLutData.from_address(lcms.cmsStageData(stage))
                table = ctypes.cast(clut.tab, ctypes.POINTER(ctypes.c_uint16))
                lines.append(" ".join(str(table[k]) for k in range(clut.entries)))
            elif kind == "matf":
                matrix = MatrixData.from_address(lcms.cmsStageData(stage))
                rows = lcms.cmsStageOutputChannels(stage)
                count = rows * lcms.cmsStageInputChannels(stage)
                values = [matrix.double[k] for k in range(count)]
                values += [matrix.offset[k] if matrix.offset else 0.0 for k in range(rows)]
                lines.append(" ".join("%.6f" % v for v in values))
            stage = lcms.cmsStageNext(stage)
    lcms.cmsCloseProfile(handle)
    return lines


lcms.cmsPipelineInputChannels.restype = ctypes.c_uint32
lcms.cmsPipelineInputChannels.argtypes = [c_void]
lcms.cmsPipelineOutputChannels.restype = ctypes.c_uint32
lcms.cmsPipelineOutputChannels.argtypes = [c_void]
lcms.cmsPipelineEvalFloat.argtypes = [ctypes.POINTER(ctypes.c_float),
                                      ctypes.POINTER(ctypes.c_float), c_void]


def evaluate(path, tag, steps):
    handle = open_profile(path)
    pipeline = lcms.cmsReadTag(handle, sig(tag))
    inputs = lcms.cmsPipelineInputChannels(pipeline)
    outputs = lcms.cmsPipelineOutputChannels(pipeline)
    lines = []
    for point in itertools.product([k / (steps - 1) for k in range(steps)], repeat=inputs):
        source = (ctypes.c_float * 16)(*point)
        target = (ctypes.c_float * 16)()
        lcms.cmsPipelineEvalFloat(source, target, pipeline)
        lines.append(" ".join("%.6f" % target[k] for k in range(outputs)))
    lcms.cmsCloseProfile(handle)
    return lines


lcms.cmsCreateLab2Profile.restype = c_void
lcms.cmsCreateLab2Profile.argtypes = [c_void]
lcms.cmsSetProfileVersion.argtypes = [c_void, ctypes.c_double]
lcms.cmsPipelineDup.restype = c_void
lcms.cmsPipelineDup.argtypes = [c_void]
lcms.cmsPipelineFree.argtypes = [c_void]
lcms.cmsMLUdup.restype = c_void
lcms.cmsMLUdup.argtypes = [c_void]
lcms.cmsMLUfree.argtypes = [c_void]
lcms.cmsWriteTag.argtypes = [c_void, ctypes.c_uint32, c_void]
lcms.cmsSaveProfileToFile.argtypes = [c_void, ctypes.c_char_p]


def transform(path, tag, steps):
    handle = open_profile(path)
    lab = lcms.cmsCreateLab2Profile(None)
    space = lcms.cmsGetColorSpace(handle)
    channels = lcms.cmsChannelsOf(space)
    device_format = lcms.cmsFormatterForColorspaceOfProfile(handle, 0, 1)
    device_scale = 100.0 if space in INK_SPACES else 1.0
    intent = int(tag[3])
    fractions = [k / (steps - 1) for k in range(steps)]
    values = []
    if tag.startswith("A2B"):
        for point in itertools.product(fractions, repeat=channels):
            if space == SPACE_LAB:
                values += [100 * point[0], -128 + 255 * point[1], -128 + 255 * point[2]]
            else:
                values += [device_scale * f for f in point]
        results = run(handle, device_format, channels, lab, TYPE_LAB_DBL, 3, intent, values)
        width, scale = 3, 1.0
    else:
        for point in itertools.product(fractions, repeat=3):
            values += [100 * point[0], -128 + 255 * point[1], -128 + 255 * point[2]]
        results = run(lab, TYPE_LAB_DBL, 3, handle, device_format, channels, intent, values)
        width, scale = channels, device_scale
    lcms.cmsCloseProfile(lab)
    lcms.cmsCloseProfile(handle)
    if results is None:
        raise RuntimeError("LittleCMS builds no transform for " + tag)
    return [" ".join("%.6f" % (results[i + k] / scale) for k in range(width))
            for i in range(0, len(results), width)]


def version4(path, out_path):
    data = open(path, "rb").read()
    handle = open_profile(path)
    lcms.cmsSetProfileVersion(handle, 4.3)
    for i in range(struct.unpack(">I", data[128:132])[0]):
        tag, offset = struct.unpack(">II", data[132 + 12 * i:140 + 12 * i])
        kind = data[offset:offset + 4]
        lut = kind in (b"mft1", b"mft2")
        if not lut and kind != b"desc" and tag != sig("cprt"):
            continue
        copy = (lcms.cmsPipelineDup if lut else lcms.cmsMLUdup)(lcms.cmsReadTag(handle, tag))
        if not copy or not lcms.cmsWriteTag(handle, tag, copy):
            raise RuntimeError("LittleCMS cannot rewrite " + struct.pack(">I", tag).decode("latin-1"))
        (lcms.cmsPipelineFree if lut else lcms.cmsMLUfree)(copy)
    if not lcms.cmsSaveProfileToFile(handle, out_path.encode()):
        raise RuntimeError("LittleCMS cannot save " + out_path)
    lcms.cmsCloseProfile(handle)


def open_profile(path):
    handle = lcms.cmsOpenProfileFromFile(path.encode(), b"r")
    if not handle:
        raise RuntimeError("LittleCMS cannot open " + path)
    return handle


def grid(space, channels):
    """Colours spread over the space's float range, at most about 750 of them."""
    steps = {1: 64, 2: 27, 3: 9, 4: 5}.get(channels, 3)
    fractions = [i / (steps - 1) for i in range(steps)]
    values = []
    for point in itertools.product(fractions, repeat=channels):
        if space == SPACE_LAB:
            values += [100 * point[0], -128 + 255 * point[1], -128 + 255 * point[2]]
        elif space in INK_SPACES:
            values += [100 * f for f in point]
        else:
            values += list(point)
    return values


def run(handle, in_format, in_channels, out_profile, out_format, out_channels, intent, values):
    transform = lcms.cmsCreateTransform(handle, in_format, out_profile, out_format, intent, FLAGS)
    if not transform:
        return None
    count = len(values) // in_channels
    source = (ctypes.c_double * len(values))(*values)
    target = (ctypes.c_double * (count * out_channels))()
    lcms.cmsDoTransform(transform, source, target, count)
    lcms.cmsDeleteTransform(transform)
    return list(target)


def transforms(handle):
    """Every transform result that identifies the profile's colour behaviour, by name."""
    results = {}
    device_class = lcms.cmsGetDeviceClass(handle)
    space = lcms.cmsGetColorSpace(handle)
    pcs = lcms.cmsGetPCS(handle)
    channels = lcms.cmsChannelsOf(space)
    device_format = lcms.cmsFormatterForColorspaceOfProfile(handle, 0, 1)
    if device_class == CLASS_NAMED:
        colours = lcms.cmsReadTag(handle, NAMED_COLOR2)
        if colours:
            for i in range(lcms.cmsNamedColorCount(colours)):
                name = ctypes.create_string_buffer(256)
                pcs_value = (ctypes.c_uint16 * 3)()
                device = (ctypes.c_uint16 * 16)()
                lcms.cmsNamedColorInfo(colours, i, name, None, None, pcs_value, device)
                results["named %d" % i] = [name.value, list(pcs_value), list(device)]
        return results
    if device_class in (CLASS_LINK, CLASS_ABSTRACT):
        out_format = lcms.cmsFormatterForPCSOfProfile(handle, 0, 1)
        out_channels = lcms.cmsChannelsOf(pcs)
        for intent in range(4):
            results["alone %d" % intent] = run(handle, device_format, channels, None, out_format,
                                               out_channels, intent, grid(space, channels))
        return results
    lab = lcms.cmsCreateLab4Profile(None)
    for intent in range(4):
        if lcms.cmsIsIntentSupported(handle, intent, INPUT):
            results["to Lab %d" % intent] = run(handle, device_format, channels, lab,
                                                TYPE_LAB_DBL, 3, intent, grid(space, channels))
        if lcms.cmsIsIntentSupported(handle, intent, OUTPUT):
            results["from Lab %d" % intent] = run(lab, TYPE_LAB_DBL, 3, handle, device_format,
                                                  channels, intent, grid(SPACE_LAB, 3))
    lcms.cmsCloseProfile(lab)
    return results


def tag_reads(handle):
    reads = {}
    for i in range(lcms.cmsGetTagCount(handle)):
        signature = lcms.cmsGetTagSignature(handle, i)
        reads[signature] = bool(lcms.cmsReadTag(handle, signature))
    return reads


def compare(original_path, new_path):
    original = open_profile(original_path)
    try:
        new = open_profile(new_path)
    except RuntimeError as error:
        lcms.cmsCloseProfile(original)
        return str(error)
    try:
        old_reads, new_reads = tag_reads(original), tag_reads(new)
        if list(old_reads) != list(new_reads):
            return "tag lists differ"
        for signature, read in old_reads.items():
            if read and not new_reads[signature]:
                return "tag %s no longer reads" % struct.pack(">I", signature)
        old_results, new_results = transforms(original), transforms(new)
        if old_results.keys() != new_results.keys():
            return "transforms differ: %s / %s" % (sorted(old_results), sorted(new_results))
        if not old_results:
            return "no transform"
        for name, values in old_results.items():
            if values is None or new_results[name] is None:
                if values != new_results[name]:
                    return "transform %s builds for one file only" % name
            elif values != new_results[name]:
                return "transform %s gives other numbers" % name
        return "OK"
    finally:
        lcms.cmsCloseProfile(original)
        lcms.cmsCloseProfile(new)


class PSEQDESC(ctypes.Structure):
    _fields_ = [("deviceMfg", ctypes.c_uint32), ("deviceModel", ctypes.c_uint32),
                ("attributes", ctypes.c_uint64), ("technology", ctypes.c_uint32),
                ("ProfileID", ctypes.c_uint8 * 16), ("Manufacturer", ctypes.c_void_p),
                ("Model", ctypes.c_void_p), ("Description", ctypes.c_void_p)]


class SEQ(ctypes.Structure):
    _fields_ = [("n", ctypes.c_uint32), ("ContextID", ctypes.c_void_p),
                ("seq", ctypes.POINTER(PSEQDESC))]


def sequence(path):
    """Device class, then per sequence tag its entry count and per 'psid' entry ID and text.
    LittleCMS reads no sequence of 0 entries: such a tag is only "listed"."""
    handle = open_profile(path)
    out = ["class " + struct.pack(">I", lcms.cmsGetDeviceClass(handle)).decode("latin-1")]
    lcms.cmsReadTag.restype = ctypes.c_void_p
    lcms.cmsMLUgetASCII.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_char_p,
                                    ctypes.c_char_p, ctypes.c_uint32]
    for name in ("pseq", "psid"):
        raw = lcms.cmsReadTag(handle, sig(name))
        if not raw:
            out.append(name + (" listed" if lcms.cmsIsTag(handle, sig(name)) else " none"))
            continue
        seq = ctypes.cast(raw, ctypes.POINTER(SEQ)).contents
        out.append("%s %d" % (name, seq.n))
        for i in range(seq.n if name == "psid" else 0):
            text = ctypes.create_string_buffer(256)
            if seq.seq[i].Description:
                lcms.cmsMLUgetASCII(seq.seq[i].Description, b"en", b"US", text, 256)
            out.append("entry %s %s" % (bytes(seq.seq[i].ProfileID).hex(), text.value.decode("latin-1")))
    lcms.cmsCloseProfile(handle)
    return out


def main():
    command, paths = sys.argv[1], sys.argv[2:]
    if command == "compare":
        for i in range(0, len(paths), 2):
            result = compare(paths[i], paths[i + 1])
            print(result if result == "OK" else "FAIL " + result)
    elif command == "id":
        handle = open_profile(paths[0])
        if not lcms.cmsMD5computeID(handle):
            raise RuntimeError("cmsMD5computeID failed")
        buffer = ctypes.create_string_buffer(16)
        lcms.cmsGetHeaderProfileID(handle, buffer)
        print(buffer.raw.hex())
        lcms.cmsCloseProfile(handle)
    elif command == "text":
        handle = open_profile(paths[0])
        for info in (0, 3):  # cmsInfoDescription, cmsInfoCopyright
            units = (ctypes.c_int32 * 1024)()
            lcms.cmsGetProfileInfo(handle, info, b"en", b"US", units, ctypes.sizeof(units))
            text = bytearray()
            for unit in units:
                if unit == 0:
                    break
                text += bytes([unit & 0xFF]) if unit < 0 else chr(unit).encode("utf-8")
            print(text.hex() or "-")
        lcms.cmsCloseProfile(handle)
    elif command == "evaluate":
        print("\n".join(evaluate(paths[0], paths[1], int(paths[2]))))
    elif command == "transform":
        print("\n".join(transform(paths[0], paths[1], int(paths[2]))))
    elif command == "version4":
        version4(paths[0], paths[1])
    elif command == "stages":
        print("\n".join(stages(paths[0])))
    elif command == "sequence":
        print("\n".join(sequence(paths[0])))
    else:
        raise SystemExit("unknown command " + command)


if __name__ == "__main__":
    main()
