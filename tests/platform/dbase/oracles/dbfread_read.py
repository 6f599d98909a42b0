#!/usr/bin/python3
"""Reads a dBASE table with dbfread and prints one JSON line per live record (values in field
order), memo texts included."""
import json
import sys

import dbfread

path, codepage = sys.argv[1], sys.argv[2]
table = dbfread.DBF(path, encoding=codepage, char_decode_errors='strict', ignore_missing_memofile=True)
for record in table:
    out = []
    for value in record.values():
        if value == '':
            value = None
        out.append(value)
    sys.stdout.write(json.dumps(out, ensure_ascii=False, default=str) + '\n')
