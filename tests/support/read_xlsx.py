"""Reads back a workbook as the Excel stand-in wrote it, after checking its package: prints its
cells, merges, row heights and column widths as JSON, with each cell's value (inline, shared or
formula text, or number) and the font, frame and alignment of its style."""
import json
import sys
import xml.etree.ElementTree as ET
import zipfile

NS = {"m": "http://schemas.openxmlformats.org/spreadsheetml/2006/main"}


def styles(book):
    root = ET.fromstring(book.read("xl/styles.xml"))
    fonts = []
    for font in root.find("m:fonts", NS):
        color = font.find("m:color", NS)
        fonts.append({
            "name": font.find("m:name", NS).get("val"),
            "size": float(font.find("m:sz", NS).get("val")),
            "bold": font.find("m:b", NS) is not None,
            "color": color.get("rgb") if color is not None else None,
        })
    borders = [border.find("m:left", NS).get("style") for border in root.find("m:borders", NS)]
    result = []
    for xf in root.find("m:cellXfs", NS):
        alignment = xf.find("m:alignment", NS)
        result.append({
            "font": fonts[int(xf.get("fontId"))],
            "framed": borders[int(xf.get("borderId"))] == "thin",
            "horizontal": alignment.get("horizontal") if alignment is not None else None,
            "vertical": alignment.get("vertical") if alignment is not None else None,
        })
    return result


# The members a spreadsheet program needs before it reads the sheet, each well-formed XML.
PACKAGE = ["[Content_Types].xml", "_rels/.rels", "xl/workbook.xml", "xl/_rels/workbook.xml.rels"]


def shown_width(stored):
    """A column's width in characters as a spreadsheet shows it: the file stores it with the
    cell's padding of 5 pixels at a digit width of 7 pixels (the default font)."""
    return int((stored * 7 - 5) / 7 * 100 + 0.5) / 100


def shared_strings(book):
    if "xl/sharedStrings.xml" not in book.namelist():
        return []
    root = ET.fromstring(book.read("xl/sharedStrings.xml"))
    return ["".join(t.text or "" for t in si.iter("{%s}t" % NS["m"])) for si in root.findall("m:si", NS)]


def main():
    book = zipfile.ZipFile(sys.argv[1])
    assert book.testzip() is None, "a damaged member"
    for member in PACKAGE:
        ET.fromstring(book.read(member))
    style = styles(book)
    strings = shared_strings(book)
    sheet = ET.fromstring(book.read("xl/worksheets/sheet1.xml"))
    cells, heights = {}, {}
    for row in sheet.find("m:sheetData", NS):
        if row.get("ht"):
            heights[row.get("r")] = float(row.get("ht"))
        for cell in row:
            value = None
            if cell.get("t") == "inlineStr":
                value = cell.find("m:is/m:t", NS).text or ""
            elif cell.get("t") == "s":
                value = strings[int(cell.find("m:v", NS).text)]
            elif cell.get("t") == "str":
                value = cell.find("m:v", NS).text or ""
            elif cell.find("m:v", NS) is not None:
                value = float(cell.find("m:v", NS).text)
            entry = dict(style[int(cell.get("s", "0"))])
            entry["value"] = value
            cells[cell.get("r")] = entry
    cols = sheet.find("m:cols", NS)
    widths = {col.get("min"): shown_width(float(col.get("width"))) for col in cols} if cols is not None else {}
    merges = sheet.find("m:mergeCells", NS)
    print(json.dumps({
        "cells": cells,
        "heights": heights,
        "widths": widths,
        "merges": [m.get("ref") for m in merges] if merges is not None else [],
    }, ensure_ascii=False))


main()
