#!/usr/bin/env python3
"""Writes the DLL's string table (a .rc file) from the message table.

    python3 make_messages_rc.py message_table.cpp OUTPUT.rc

The build runs it when it links the Windows DLL, so the resource never drifts
from the compiled-in table; the win32 message tests check that both agree.
"""
import re
import sys


def c_bytes(lit):
    """The bytes of one C string literal's body (no quotes)."""
    out = bytearray()
    i = 0
    while i < len(lit):
        c = lit[i]
        if c == '\\':
            n = lit[i + 1]
            if n == 'x':
                m = re.match(r'[0-9A-Fa-f]+', lit[i + 2:])
                out.append(int(m.group(0), 16))
                i += 2 + len(m.group(0))
                continue
            out.append({'\\': 92, '"': 34, 'n': 10, 'r': 13, 't': 9, "'": 39}[n])
            i += 2
            continue
        out.append(ord(c))
        i += 1
    return bytes(out)


def rc_string(b):
    o = bytearray(b'"')
    for x in b:
        o += {34: b'""', 92: b'\\\\', 13: b'\\r', 10: b'\\n'}.get(x, bytes([x]))
    return bytes(o + b'"')


def read_table(source):
    """(id, French, English) of every row of kMessageTable, in order. A row may
    span lines, and a text may be several adjacent literals."""
    body = source.split('kMessageTable[] = {', 1)[1].split('\n};', 1)[0]
    entries = []
    token = re.compile(r'\{\s*(\d+)\s*,|"((?:[^"\\]|\\.)*)"|(,)|(\})')
    row = None
    for t in token.finditer(body):
        if t.group(1) is not None:
            row = (int(t.group(1)), [b''])
        elif row is None:
            continue
        elif t.group(2) is not None:
            row[1][-1] += c_bytes(t.group(2))
        elif t.group(3):
            row[1].append(b'')
        else:
            texts = row[1]
            if len(texts) != 2:
                sys.exit('message %d: %d texts instead of 2' % (row[0], len(texts)))
            entries.append((row[0], texts[0], texts[1]))
            row = None
    return entries


def main():
    if len(sys.argv) != 3:
        sys.exit('usage: make_messages_rc.py message_table.cpp OUTPUT.rc')
    entries = read_table(open(sys.argv[1], encoding='latin-1').read())
    out = bytearray(
        b"// String table of the component's messages: French under the id, English\r\n"
        b"// under id + 10000. Texts are Windows-1252 bytes, the same as the compiled-in\r\n"
        b"// table of message_table.cpp; a test checks that both agree.\r\n"
        b"#pragma code_page(1252)\r\n\r\nLANGUAGE 0, 0\r\n\r\nSTRINGTABLE\r\nBEGIN\r\n")
    for i, fr, _ in entries:
        out += b"  %d, " % i + rc_string(fr) + b"\r\n"
    for i, _, en in entries:
        out += b"  %d, " % (i + 10000) + rc_string(en) + b"\r\n"
    out += b"END\r\n"
    with open(sys.argv[2], 'wb') as f:
        f.write(out)


main()
