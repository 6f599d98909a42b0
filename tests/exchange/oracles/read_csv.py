#!/usr/bin/python3
"""Reads a CSV file with Python's csv module as RFC 4180 gives it (UTF-8 with a byte order mark, comma,
double quotes, CR LF) and prints {"bom": ..., "rows": [[field, ...], ...]} as JSON. Fails on a
malformed quote, and on a line end other than CR LF outside quotes unless --any-line-end follows the
file (files written by other programs)."""
import csv
import io
import json
import sys

with open(sys.argv[1], 'rb') as f:
    data = f.read()
bom = data.startswith(b'\xef\xbb\xbf')
text = data.decode('utf-8-sig')

# Outside quoted fields every line must end with CR LF.
quoted = False
strict_line_ends = sys.argv[2:] != ['--any-line-end']
for i, c in enumerate(text):
    if c == '"':
        quoted = not quoted
    elif c == '\n' and strict_line_ends and not quoted and (i == 0 or text[i - 1] != '\r'):
        sys.exit('a line ends without CR LF at character %d' % i)

rows = list(csv.reader(io.StringIO(text, newline=''), strict=True))
json.dump({'bom': bom, 'rows': rows}, sys.stdout, ensure_ascii=False)
