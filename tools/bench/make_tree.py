#!/usr/bin/env python3
"""Writes a tree of many small files for the archive benchmarks.

make_tree.py ROOT FILES FOLDERS MEGABYTES [--flat]

FILES files spread round-robin over FOLDERS folders (ROOT counts as one), of
MEGABYTES in all with exponentially distributed sizes: nine in ten are
text-like (lines of a small vocabulary, as source code compresses), one in
ten incompressible. Folders nest at random below ROOT, or with --flat all sit
directly in it. The same arguments give the same tree.
"""
import os
import random
import sys


def main():
    args = [a for a in sys.argv[1:] if a != "--flat"]
    flat = "--flat" in sys.argv[1:]
    root, nfiles, nfolders, mb = args[0], int(args[1]), int(args[2]), float(args[3])
    rng = random.Random(7)
    words = (b"the archive entry block of data file part and name size include struct "
             b"int return void const static if else for while").split()
    pool = bytearray()
    while len(pool) < (4 << 20):
        pool += b" ".join(rng.choice(words) for _ in range(rng.randint(3, 14))) + b";\n"
    noise = random.Random(11).randbytes(1 << 20)
    os.makedirs(root, exist_ok=True)
    folders = [root]
    for i in range(1, nfolders):
        nested = not flat and len(folders) > 1 and rng.random() < 0.7
        parent = folders[rng.randrange(len(folders))] if nested else root
        folders.append(os.path.join(parent, "dir%05d" % i))
        os.makedirs(folders[-1])
    mean = mb * (1 << 20) / nfiles
    total = 0
    for i in range(nfiles):
        n = int(rng.expovariate(1.0 / mean))
        source = noise if rng.random() < 0.1 else pool
        n = min(n, len(source) - 1)
        start = rng.randrange(len(source) - n)
        with open(os.path.join(folders[i % nfolders], "file%05d.txt" % i), "wb") as f:
            f.write(source[start:start + n])
        total += n
    print("tree %s: %d files, %d folders, %d bytes" % (root, nfiles, nfolders, total))


if __name__ == "__main__":
    main()
