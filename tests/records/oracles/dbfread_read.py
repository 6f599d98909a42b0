#!/usr/bin/python3
"""Reads a dBASE table with dbfread and prints one JSON line per live record (values in field
order). Memo fields are printed as null: only the table file itself is compared."""
import json
import sys

import dbfread

path, codepage = sys.argv[1], sys.argv[2]
table = dbfread.DBF(path, encoding=codepage, char_decode_errors='strict', ignore_missing_memofile=True)
memo = {f.name for f in table.fields if f.type == 'M'}
for record in table:
    out = []
    for name, value in record.items():
        if name in memo or value == '':
            value = None
        out.append(value)
    sys.stdout.write(json.dumps(out, ensure_ascii=False, default=str) + '\n')
