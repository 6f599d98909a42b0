#!/usr/bin/python3
"""Writes a dBASE table as CSV with python3-dbfread and Python's csv module, the way a script would:
UTF-8 with a byte order mark, a header row, CR LF. Usage: dbfread_export.py TABLE.dbf OUT.csv"""
import csv
import sys

import dbfread

table = dbfread.DBF(sys.argv[1], encoding='cp1250')
with open(sys.argv[2], 'w', encoding='utf-8-sig', newline='') as out:
    writer = csv.writer(out)
    writer.writerow(table.field_names)
    for record in table:
        writer.writerow(['' if value is None else value for value in record.values()])
