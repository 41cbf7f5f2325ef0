"""Archives the pythonic way, over the component's zip routines:

    with tvstd.archive.open("backup.arc") as a:
        a.add("report.txt")
        print(a.names())
        a.extractall("restored")

Each open archive has a name of its own inside the component instance."""
import itertools
import os

from . import Error, shared

_ids = itertools.count(1)


class ArchiveError(Error):
    """A nonzero result code of an archive routine, with its message."""


class Archive:
    def __init__(self, path, mode="a", component=None):
        if mode not in ("r", "w", "a"):
            raise ValueError("mode is 'r', 'w' or 'a', not %r" % (mode,))
        self.c = component or shared()
        self.path = os.fspath(path)
        self.mode = mode
        self._name = "tvstd.py.%d" % next(_ids)
        if mode == "w":
            self._run("zipCreate", self.path)
        elif mode == "r":
            self._run("zipOpen", self.path, self.c.zipRead)
        else:
            self._run("zipOpen", self.path)
        self._open = True

    def _check(self, code):
        if code:
            raise ArchiveError(code, self.c.zipMsgError(code))
        return code

    def _run(self, routine, *args):
        # A routine either answers a code or reports a message itself.
        try:
            code = getattr(self.c, routine)(self._name, *args)
        except ArchiveError:
            raise
        except Error as e:
            raise ArchiveError(e.id, e.text) from None
        return self._check(code)

    def names(self):
        """The entries' paths, in archive order."""
        listing = self.c.zipListFile(self._name)
        return [n for n in listing.split("\r\n") if n]

    def __len__(self):
        return self.c.zipNbFile(self._name)

    def __contains__(self, name):
        return name in self.names()

    def add(self, path, keep_dirs=False):
        """Adds a file (under its file name, or its folder path with
        keep_dirs), or a folder with everything below it."""
        path = os.fspath(path)
        mode = self.c.zipDirectory if keep_dirs else self.c.zipNone
        if os.path.isdir(path):
            self._run("zipAddDirectory", path, 1, mode)
        else:
            self._run("zipAddFile", path, mode)

    def extract(self, name, dest="."):
        """Extracts one entry (a path or a 1-based index) into the folder dest."""
        self._run("zipExtractFile", name, os.fspath(dest))

    def extractall(self, dest="."):
        """Extracts every entry into the folder dest."""
        self._run("zipExtractAll", os.fspath(dest))

    def close(self):
        if self._open:
            self._open = False
            self._run("zipClose")

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def __del__(self):
        try:
            if self._open and not self.c.closed:
                self.close()
        except Exception:
            pass


def open(path, mode="a", component=None):  # noqa: A001 - the module's verb, as in zipfile
    """Opens an archive: "r" to read, "w" to create a new one, "a" (the
    default) to read and add, creating it when missing."""
    return Archive(path, mode, component)
