#!/usr/bin/env python3
"""Writes a workbook with real spreadsheet writers: .xlsx with openpyxl, .xls with xlwt.

Usage: make_workbook.py OUT.xlsx|OUT.xls ROWS_JSON  (a list of rows, each a list of cells;
strings stay text, numbers are written as numbers, null leaves the cell blank)."""
import json
import sys


def main():
    out, rows = sys.argv[1], json.loads(sys.argv[2])
    if out.endswith(".xlsx"):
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
