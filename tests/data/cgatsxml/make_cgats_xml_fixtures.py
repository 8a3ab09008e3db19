#!/usr/bin/env python3
"""Writes the CGATS XML fixtures of the chart tests with ISO 28178 element names.

Run from this folder: python3 make_cgats_xml_fixtures.py
"""
import xml.etree.ElementTree as ET

P = "iso28178."


def document(fields, sets, header=(), declared_fields=None, declared_sets=None, created=None):
    root = ET.Element("cgats")
    preamble = ET.SubElement(root, P + "preamble")
    if created:
        ET.SubElement(preamble, "created", date=created)
    section = ET.SubElement(root, P + "data_section")
    head = ET.SubElement(section, P + "data_section_header")
    for name, attributes in header:
        ET.SubElement(head, name, attributes)
    data = ET.SubElement(section, P + "data_section_data")
    ET.SubElement(data, "number_of_fields").text = str(
        len(fields) if declared_fields is None else declared_fields)
    ET.SubElement(data, "number_of_sets").text = str(
        len(sets) if declared_sets is None else declared_sets)
    data_format = ET.SubElement(data, "data_format")
    for pos, name in enumerate(fields):
        ET.SubElement(data_format, "field", name=name, pos=str(pos + 1))
    table = ET.SubElement(data, "table")
    for values in sets:
        row = ET.SubElement(table, "set")
        for value in values:
            ET.SubElement(row, "value").text = str(value)
    return ET.ElementTree(root)


def write(name, tree):
    ET.indent(tree)
    tree.write(name, encoding="UTF-8", xml_declaration=True)


CMYK_LAB = ["SAMPLE_ID", "CMYK_C", "CMYK_M", "CMYK_Y", "CMYK_K", "LAB_L", "LAB_A", "LAB_B"]
write("cmyk_lab.xml", document(
    CMYK_LAB,
    [["A1", 0, 0, 0, 0, 95.5, -0.5, 2.25],
     ["A2", 100, 0, 0, 0, 55, -37, -50],
     ["A3", 0, 100, 0, 0, 48, 74, -3]],
    header=[("instrumentation", {"manufacturer": "X-Rite", "model": "i1Pro",
                                 "serial_number": "123"}),
            ("keyword", {"name": "MY_KEY", "value": "abc", "comment": "mine"}),
            ("data_format_identifier", {"name": "first"}),
            ("data_format_identifier", {"name": "second"}),
            ("spot_id", {"number": "1", "color": "Orange"}),
            ("processcolor_id", {"colors_in_set": "4", "color_number": "2", "color": "Magenta"}),
            ("computational_parameter", {"name": "a", "parameter": "b", "value": "c"}),
            ("weighting_function", {"name": "illuminant", "value": "D50"}),
            ("prod_date", {"year": "2024", "month": "05"})],
    created="2024-05-01"))

write("names_and_strings.xml", document(
    ["SampleID", "SampleName", "SAMPLE_LOC", "STRING", "sample_id", "lab_l", "LAB_A", "LAB_B",
     "STRING"],
    [["1", "white", "A1", "s0", "x", 95, 0, 0, "t0"],
     ["2", "black", "A2", "s1", "y", 10, 1, 2, "t1"]]))

write("count_mismatch.xml", document(
    ["SAMPLE_ID", "XYZ_X", "XYZ_Y", "XYZ_Z"],
    [[i, 10 * i, 20 * i, 30 * i] for i in range(4)],
    declared_fields=7, declared_sets=5))

SPECTRAL = ["SAMPLE_ID"] + ["SPECTRAL_NM_%d" % (380 + 10 * i) for i in range(38)]
write("spectral.xml", document(
    SPECTRAL, [["1"] + [round(1 + i * 2.5, 2) for i in range(38)]]))

write("short_set.xml", document(
    ["SAMPLE_ID", "LAB_L", "LAB_A", "LAB_B"], [["1", 50, 0, 0], ["2", 60]]))

with open("empty.xml", "w", encoding="UTF-8") as out:
    out.write('<?xml version="1.0" encoding="UTF-8"?>\n<!-- no elements -->\n')
