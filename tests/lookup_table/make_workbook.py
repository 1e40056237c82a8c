#!/usr/bin/env python3
"""Writes a workbook with real spreadsheet writers: .xlsx with openpyxl, .xls with xlwt.

Usage: make_workbook.py OUT.xlsx|OUT.xls ROWS_JSON  (a list of rows, each a list of cells;
strings stay text, numbers are written as numbers, null leaves the cell blank).
A name ending in -shared.xlsx is written as the desktop spreadsheet writes it, which openpyxl
does not: texts in a shared-string table, one of them in rich-text runs with a phonetic guide,
and cells without their reference."""
import json
import sys
import zipfile
from xml.sax.saxutils import escape

MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"


def write_shared(out, rows):
    strings = []
    sheet_rows = []
    for r, row in enumerate(rows, start=1):
        cells = []
        for c, value in enumerate(row):
            ref = "" if c == 1 else ' r="%s%d"' % (chr(ord("A") + c), r)
            if value is None:
                continue
            if isinstance(value, str):
                strings.append(value)
                cells.append('<c%s t="s"><v>%d</v></c>' % (ref, len(strings) - 1))
            else:
                cells.append("<c%s><v>%s</v></c>" % (ref, value))
        sheet_rows.append('<row r="%d">%s</row>' % (r, "".join(cells)))
    items = []
    for k, text in enumerate(strings):
        if k == 0 and len(text) > 1:
            items.append('<si><r><t>%s</t></r><r><rPr><b/></rPr><t>%s</t></r><rPh sb="0" eb="1"><t>guide</t></rPh></si>'
                         % (escape(text[:1]), escape(text[1:])))
        else:
            items.append("<si><t>%s</t></si>" % escape(text))
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("[Content_Types].xml", '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>')
        z.writestr("xl/workbook.xml", '<workbook xmlns="%s" xmlns:r="%s"><sheets><sheet name="Teeth" sheetId="1" r:id="rId7"/>'
                   '<sheet name="Other" sheetId="2" r:id="rId1"/></sheets></workbook>' % (MAIN, REL))
        z.writestr("xl/_rels/workbook.xml.rels", '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
                   '<Relationship Id="rId1" Target="worksheets/sheet1.xml"/>'
                   '<Relationship Id="rId7" Target="/xl/worksheets/teeth.xml"/></Relationships>')
        z.writestr("xl/worksheets/sheet1.xml", '<worksheet xmlns="%s"><sheetData><row r="1"><c r="A1" t="inlineStr"><is><t>wrong sheet</t></is></c></row></sheetData></worksheet>' % MAIN)
        z.writestr("xl/worksheets/teeth.xml", '<worksheet xmlns="%s"><sheetData>%s</sheetData></worksheet>' % (MAIN, "".join(sheet_rows)))
        z.writestr("xl/sharedStrings.xml", '<sst xmlns="%s">%s</sst>' % (MAIN, "".join(items)))


def main():
    out, rows = sys.argv[1], json.loads(sys.argv[2])
    if out.endswith("-shared.xlsx"):
        write_shared(out, rows)
    elif out.endswith(".xlsx"):
        import openpyxl
        book = openpyxl.Workbook()
        sheet = book.active
        sheet.title = "Teeth"
        for r, row in enumerate(rows, start=1):
            for c, value in enumerate(row, start=1):
                if value is not None:
                    sheet.cell(row=r, column=c, value=value)
        book.create_sheet("Second").cell(row=1, column=1, value="not read")
        book.save(out)
    else:
        import xlwt
        book = xlwt.Workbook(encoding="utf-8")
        sheet = book.add_sheet("Teeth")
        for r, row in enumerate(rows):
            for c, value in enumerate(row):
                if value is not None:
                    sheet.write(r, c, value)
        book.add_sheet("Second").write(0, 0, "not read")
        book.save(out)


if __name__ == "__main__":
    main()
