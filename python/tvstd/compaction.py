"""Compacting and uncompacting single files with the component."""
import os

from . import Error, shared


class CompactionError(Error):
    """A nonzero result code of the compaction routines."""


MESSAGES = {
    1: "the source cannot be opened",
    2: "the destination cannot be created or written",
    4: "the source is not a compacted file, or compaction failed",
    5: "out of memory for the coder",
    6: "stopped",
    7: "the disk is full",
}


def _check(code, src):
    if code:
        raise CompactionError(code, "%s: %s" % (src, MESSAGES.get(code, "failed")))


def compact(src, dst, component=None):
    c = component or shared()
    src = os.fspath(src)
    _check(c.fCompress(src, os.fspath(dst)), src)


def uncompact(src, dst=None, component=None):
    """Restores a compacted file into dst (a file, or a folder ending with a
    separator); without dst, under the path stored in it."""
    c = component or shared()
    src = os.fspath(src)
    if dst is None:
        _check(c.fUncompress(src), src)
    else:
        _check(c.fUncompress(src, os.fspath(dst)), src)


def uncompressed_size(path, component=None):
    """The original size of a compacted file; None for a stored copy."""
    c = component or shared()
    size = c.fSizeUncompressed(os.fspath(path))
    if size == -1:
        raise CompactionError(1, "%s: cannot be opened" % os.fspath(path))
    return None if size == -2 else size
