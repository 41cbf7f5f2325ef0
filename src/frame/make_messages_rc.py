#!/usr/bin/env python3
"""Writes messages.rc, the DLL's string table, from message_table.cpp.

Run from this directory after changing a text: python3 make_messages_rc.py
The win32 test of tests/messages checks that the resource and the table agree.
"""
import re

def c_bytes(lit):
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

entries = []
for line in open('message_table.cpp', encoding='latin-1').read().splitlines():
    m = re.match(r'\s*\{(\d+),\s*(.*)\},?\s*$', line)
    if not m:
        continue
    parts, cur = [], b''
    for t in re.finditer(r'"((?:[^"\\]|\\.)*)"|(,)', m.group(2)):
        if t.group(2):
            parts.append(cur)
            cur = b''
        else:
            cur += c_bytes(t.group(1))
    parts.append(cur)
    entries.append((int(m.group(1)), parts[0], parts[1]))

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
open('messages.rc', 'wb').write(out)
