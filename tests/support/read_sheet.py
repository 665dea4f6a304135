#!/usr/bin/env python3
"""Prints the first sheet of an .xls (xlrd) or .csv (csv module) file as JSON:
{"rows", "cols", "cells": [[kind, value], ...] per row, "merged": [[r0, r1, c0, c1], ...]}
kind: "e" empty, "t" text, "n" number; merged ranges are inclusive."""
import csv
import json
import sys


def read_xls(path):
    import xlrd
    book = xlrd.open_workbook(path, formatting_info=True)
    sheet = book.sheet_by_index(0)
    kinds = {xlrd.XL_CELL_EMPTY: "e", xlrd.XL_CELL_BLANK: "e",
             xlrd.XL_CELL_TEXT: "t", xlrd.XL_CELL_NUMBER: "n"}
    cells = []
    for r in range(sheet.nrows):
        row = []
        for c in range(sheet.ncols):
            cell = sheet.cell(r, c)
            kind = kinds.get(cell.ctype, "?")
            row.append([kind, "" if kind == "e" else cell.value])
        cells.append(row)
    merged = sorted([r0, r1 - 1, c0, c1 - 1] for r0, r1, c0, c1 in sheet.merged_cells)
    return {"name": sheet.name, "rows": sheet.nrows, "cols": sheet.ncols,
            "cells": cells, "merged": merged}


def read_csv(path):
    with open(path, encoding="utf-8-sig", newline="") as f:
        rows = list(csv.reader(f))
    cells = [[["e" if v == "" else "t", v] for v in row] for row in rows]
    return {"rows": len(rows), "cols": max((len(r) for r in rows), default=0),
            "cells": cells, "merged": []}


path = sys.argv[1]
data = read_csv(path) if path.lower().endswith(".csv") else read_xls(path)
json.dump(data, sys.stdout, ensure_ascii=False)
