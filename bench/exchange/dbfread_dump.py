#!/usr/bin/python3
"""Prints every record of a dBASE table as one JSON line with python3-dbfread and Python's json
module, the way a script would. Usage: dbfread_dump.py TABLE.dbf"""
import json
import sys

import dbfread

table = dbfread.DBF(sys.argv[1], encoding='cp1250', char_decode_errors='replace', load=False)
out = sys.stdout
for number, record in enumerate(table, 1):
    values = [value.isoformat() if hasattr(value, 'isoformat') else value for value in record.values()]
    out.write(json.dumps({'record': number, 'deleted': False, 'values': values}, ensure_ascii=False,
                         separators=(',', ':')))
    out.write('\n')
