#!/usr/bin/env python3
"""Writes the CxF3 fixtures of the chart tests with Python's xml.etree.

Run from this folder: python3 make_cxf_fixtures.py
"""
import xml.etree.ElementTree as ET

CORE = "http://colorexchangeformat.com/CxF3-core"
C = "cc:"


def root(version="3.0", prefixed=True):
    p = C if prefixed else ""
    element = ET.Element(p + "CxF")
    if prefixed:
        element.set("xmlns:cc", CORE)
    if version is not None:
        element.set("Version", version)
    return element, p


def sub(parent, name, text=None, **attributes):
    element = ET.SubElement(parent, name, attributes)
    if text is not None:
        element.text = text
    return element


def spectrum(values):
    return " ".join("%g" % v for v in values)


def specification(collection, p, spec_id, illumination=None, model=None, tristimulus=None,
                  filter_=None):
    spec = sub(collection, p + "ColorSpecification", Id=spec_id)
    if tristimulus:
        tri = sub(spec, p + "TristimulusSpec")
        for name, text in tristimulus:
            sub(tri, p + name, text)
    measurement = sub(spec, p + "MeasurementSpec")
    sub(measurement, p + "MeasurementType", "Spectrum_Reflectance")
    single = sub(sub(measurement, p + "GeometryChoice"), p + "SingleAngle")
    sub(single, p + "SingleAngleConfiguration", "Uniplanar")
    sub(single, p + "IlluminationAngle", "45")
    sub(single, p + "MeasurementAngle", "0")
    device = sub(measurement, p + "Device")
    if model:
        sub(device, p + "Manufacturer", "X-Rite")
        sub(device, p + "Model", model)
    if filter_:
        sub(device, p + "DeviceFilter", filter_)
    if illumination:
        sub(device, p + "DeviceIllumination", illumination)


def lab(parent, p, values, spec_id, name="ColorCIELab", channels=("L", "A", "B")):
    element = sub(parent, p + name, ColorSpecification=spec_id)
    for channel, value in zip(channels, values):
        sub(element, p + channel, "%g" % value)
    return element


def write(name, element):
    tree = ET.ElementTree(element)
    ET.indent(tree)
    tree.write(name, encoding="UTF-8", xml_declaration=True)


def ramp(start, count, step=0.02):
    return [round(start + step * j, 6) for j in range(count)]


# Values measured under M0 and M2: spectra and Lab under both, XYZ under M0, CMYK under M0.
doc, p = root()
info = sub(doc, p + "FileInformation")
sub(info, p + "Creator", "Fixture writer")
sub(info, p + "CreationDate", "2024-05-01T10:00:00")
sub(info, p + "Description", "Two conditions")
sub(info, p + "Tag", Name="Press", Value="Sheetfed")
resources = sub(doc, p + "Resources")
objects = sub(resources, p + "ObjectCollection")
for i in range(3):
    o = sub(objects, p + "Object", ObjectType="Standard", Name="Patch %d" % (i + 1),
            Id="P%d" % (i + 1))
    sub(o, p + "CreationDate", "2024-05-01T10:0%d:00" % i)
    values = sub(o, p + "ColorValues")
    lab(values, p, (90 - 10 * i, 1 + i, -2 - i), "M0")
    sub(values, p + "ReflectanceSpectrum", spectrum(ramp(0.1 + 0.1 * i, 36, 0.01)),
        StartWL="380", ColorSpecification="M0", MeasureDate="2024-05-01T11:0%d:00" % i)
    lab(values, p, (80 - 10 * i, 3 + i, -4 - i), "M2")
    sub(values, p + "ReflectanceSpectrum", spectrum(ramp(0.2 + 0.1 * i, 36, 0.01)),
        StartWL="380", ColorSpecification="M2")
    lab(values, p, (20 + i, 30 + i, 40 + i), "M0", "ColorCIEXYZ", ("X", "Y", "Z"))
    device = sub(o, p + "DeviceColorValues")
    lab(device, p, (10 * i, 20, 30, 40 + i), "M0", "ColorCMYK",
        ("Cyan", "Magenta", "Yellow", "Black"))
o = sub(objects, p + "Object", ObjectType="Standard", Name="Only M0", Id="P4")
sub(sub(o, p + "ColorValues"), p + "ReflectanceSpectrum", spectrum(ramp(0.9, 36, 0)),
    StartWL="380", ColorSpecification="M0")
collection = sub(resources, p + "ColorSpecificationCollection")
specification(collection, p, "M0", "M0_Incandescent", "i1Pro",
              (("Illuminant", "D50"), ("Observer", "2_Degree"), ("Method", "E308_Table5")))
specification(collection, p, "M2", "M2_UVExcluded", "i1Pro", filter_="Filter_UVExcluded")
write("two_conditions.cxf", doc)

# XYZ before Lab under one specification, device values only in some Objects.
doc, p = root()
resources = sub(doc, p + "Resources")
objects = sub(resources, p + "ObjectCollection")
for i in range(2):
    o = sub(objects, p + "Object", Name=str(i + 1))
    values = sub(o, p + "ColorValues")
    lab(values, p, (20 + i, 21, 22), "M1", "ColorCIEXYZ", ("X", "Y", "Z"))
    lab(values, p, (50 + i, 5, 6), "M1")
o = sub(objects, p + "Object", Name="device only", Id="D")
lab(sub(o, p + "DeviceColorValues"), p, (0, 0, 0, 100), "M1", "ColorCMYK",
    ("Cyan", "Magenta", "Yellow", "Black"))
collection = sub(resources, p + "ColorSpecificationCollection")
specification(collection, p, "M1", "M1_Daylight")
write("xyz_lab.cxf", doc)

# Spectra on other grids: 31 numbers from 400 nm, 36 from 400 nm, one number, 33 from 360 nm,
# 35 and 37 from 380 nm, three from 730 nm.
doc, p = root()
resources = sub(doc, p + "Resources")
objects = sub(resources, p + "ObjectCollection")
for numbers, start in ((ramp(0.1, 31), "400"), (ramp(0.3, 36, 0.01), "400"), ([0.5], "500"),
                       (ramp(0.0, 33), "360"), (ramp(0.1, 35, 0.01), "380"),
                       (ramp(0.1, 37, 0.01), "380"), ([0.7, 0.8, 0.9], "730")):
    o = sub(objects, p + "Object")
    sub(sub(o, p + "ColorValues"), p + "ReflectanceSpectrum", spectrum(numbers), StartWL=start,
        ColorSpecification="M0")
collection = sub(resources, p + "ColorSpecificationCollection")
specification(collection, p, "M0")
write("spectral_grids.cxf", doc)


def one_spectrum(name, text, **attributes):
    doc, p = root()
    resources = sub(doc, p + "Resources")
    o = sub(sub(resources, p + "ObjectCollection"), p + "Object")
    sub(sub(o, p + "ColorValues"), p + "ReflectanceSpectrum", text, **attributes)
    write(name, doc)


one_spectrum("spectral_empty.cxf", "", StartWL="380")
one_spectrum("spectral_no_start.cxf", spectrum(ramp(0.1, 31)))
one_spectrum("spectral_beyond.cxf", spectrum(ramp(0.1, 31)), StartWL="740")

# Versions and an unprefixed root.
for version, name in (("3.0", "version_30.cxf"), ("2.1", "version_21.cxf"),
                      ("4.0", "version_40.cxf")):
    doc, p = root(version)
    sub(sub(doc, p + "FileInformation"), p + "Creator", "v" + version)
    write(name, doc)
doc, p = root(None, prefixed=False)
sub(sub(doc, "FileInformation"), "Description", "unprefixed")
resources = sub(doc, "Resources")
o = sub(sub(resources, "ObjectCollection"), "Object", Name="A1")
lab(sub(o, "ColorValues"), "", (50, 10, -10), "S")
specification(sub(resources, "ColorSpecificationCollection"), "", "S", "M1_Daylight")
write("unprefixed.cxf", doc)

# A six-colour value, a Lab value led by a comment, and custom resources.
doc, p = root()
resources = sub(doc, p + "Resources")
objects = sub(resources, p + "ObjectCollection")
o = sub(objects, p + "Object", Name="six", Id="six")
plus = sub(sub(o, p + "DeviceColorValues"), p + "ColorCMYKPlusN", ColorSpecification="M0")
for name, value in (("Cyan", 10), ("Magenta", 20), ("Yellow", 30), ("Black", 40)):
    sub(plus, p + name, str(value))
for name, value in (("Orange", 50), ("Green", 60)):
    spot = sub(plus, p + "SpotColor")
    sub(spot, p + "Name", name)
    sub(spot, p + "Percentage", str(value))
o = sub(objects, p + "Object", Name="comment", Id="comment")
commented = sub(sub(o, p + "ColorValues"), p + "ColorCIELab", ColorSpecification="M0")
commented.append(ET.Comment(" no values "))
sub(commented, p + "L", "50")
specification(sub(resources, p + "ColorSpecificationCollection"), p, "M0")
custom = sub(doc, p + "CustomResources")
ink = sub(custom, "sic:SpotInkCharacterisation", SubstrateName="Paper", SpotInkName="Orange",
          InventoryID="42", PrintProcess="Offset")
for background, refs in (("Substrate", ("six",)), ("Process_Black", ("comment",))):
    measurements = sub(ink, "sic:MeasurementSet", Background=background)
    for ref in refs:
        sub(measurements, "sic:Measurement", TintLevel="100", ObjectRef=ref)
a = sub(custom, "a", x="1")
sub(a, "b", "t")
write("plusn_comment_custom.cxf", doc)

# Geometries other than a single angle, the misspelt one of older files among them.
doc, p = root()
resources = sub(doc, p + "Resources")
objects = sub(resources, p + "ObjectCollection")
collection = sub(resources, p + "ColorSpecificationCollection")
for spec_id, geometry, text, light in (("U", "UnknownGeometry", "Other", "M0_Incandescent"),
                                       ("S", "SphereGeometry", "Specular_Included", "M1_Daylight"),
                                       ("O", "UnkownGeometry", "Old", "M2_UVExcluded")):
    o = sub(objects, p + "Object", Name=spec_id)
    lab(sub(o, p + "ColorValues"), p, (50, 0, 0), spec_id)
    spec = sub(collection, p + "ColorSpecification", Id=spec_id)
    measurement = sub(spec, p + "MeasurementSpec")
    sub(sub(measurement, p + "GeometryChoice"), p + geometry, text)
    sub(sub(measurement, p + "Device"), p + "DeviceIllumination", light)
write("geometries.cxf", doc)
