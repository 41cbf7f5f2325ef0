"""Python binding of the standard-functions component, through ctypes only.

    import tvstd
    with tvstd.Component() as c:
        c.EstPair(-4)                  # True
        c.DateVersChaine("20240101")   # '01/01/2024'

A Component loads the shared library (TVSTD_LIBRARY, else libtv553std.so*
beside the package or on the loader path; TV553STD.DLL under Windows),
creates one instance, and releases it on close(), on leaving a with block,
when collected or at interpreter exit. Every routine is an attribute under
its French and its English name (case and accents ignored, so getattr or
call() reach names with accents too); constants are attributes as well.
Arguments are chosen among a routine's overloads and converted as the
command-line shell does; output arguments come back after the result in a
tuple; an error the routine reports is raised as Error(id, text)."""
import ctypes
import ctypes.util
import glob
import os
import sys
import weakref

from . import _abi as A
from . import _marshal as M
from ._marshal import Const, Handle
from ._rates import Rates
from ._text import fold_name, from_cp1252

__all__ = ["Component", "Error", "Const", "Handle", "find_library", "shared"]
__version__ = "5.5.3"

RESULT_CAPACITY = 65535


class Error(Exception):
    """A message the component reported: its id and its text."""

    def __init__(self, id, text):
        super().__init__(id, text)
        self.id = id
        self.text = text

    def __str__(self):
        return "error %d: %s" % (self.id, self.text)


def find_library():
    """The path of the component's library this package would load."""
    env = os.environ.get("TVSTD_LIBRARY")
    if env:
        return env
    here = os.path.dirname(os.path.abspath(__file__))
    # Beside the package, then (for a source tree) its native build.
    folders = (here, os.path.dirname(here),
               os.path.join(os.path.dirname(os.path.dirname(here)), "build", "native"))
    if sys.platform == "win32":
        for folder in folders:
            path = os.path.join(folder, "TV553STD.DLL")
            if os.path.exists(path):
                return path
        return "TV553STD.DLL"
    for folder in folders:
        found = sorted(glob.glob(os.path.join(folder, "libtv553std.so*")), key=len)
        if found:
            return found[0]
    return ctypes.util.find_library("tv553std") or "libtv553std.so.5"


def _load(path):
    if sys.platform == "win32":
        return ctypes.WinDLL(path)
    try:
        return ctypes.CDLL(path)
    except OSError:
        if path == "libtv553std.so.5":
            return ctypes.CDLL("libtv553std.so")
        raise


def _host_module():
    if sys.platform == "win32":
        return ctypes.windll.kernel32.GetModuleHandleW(None) or 0
    return ctypes.CDLL(None)._handle or 0


def _release(entry, instance, keep):
    entry(A.CMD_RELEASE, instance, 0)


class _Function:
    __slots__ = ("name", "index", "signatures", "routine")

    def __init__(self, name, index, signatures, routine):
        self.name = name
        self.index = index
        self.signatures = signatures  # [(result code, [parameter codes])]
        self.routine = routine


class Component:
    """One instance of the component. rates changes the euro rate table the
    component is given (currency code: units per euro), as the shell's
    TVHOST_RATES does."""

    def __init__(self, path=None, lang="fr", rates=None):
        if lang not in ("fr", "en"):
            raise ValueError("lang is 'fr' or 'en', not %r" % (lang,))
        self._rates = Rates(rates)
        self.path = path or find_library()
        self._lib = _load(self.path)
        self._entry = A.Entry(("DLL_bCommande", self._lib))
        version = ctypes.c_uint32(0)
        if not self._entry(A.CMD_VERSION, 0, ctypes.addressof(version)) or version.value != 5:
            raise OSError("%s: interface version %d, expected 5" % (self.path, version.value))
        host = _host_module()
        slot = A.addr(0)
        if not self._entry(A.CMD_CREATE, host, ctypes.addressof(slot)) or not slot.value:
            raise OSError("%s: the component refused to create an instance" % self.path)
        self._instance = slot.value
        self._finalizer = weakref.finalize(self, _release, self._entry, self._instance, self._lib)
        desc = A.HostDescription()
        desc.hostModule = host
        self._entry(A.CMD_DESCRIBE, 0, ctypes.addressof(desc))
        self._entry(A.CMD_LANGUAGE, 1 if lang == "en" else 0, self._instance)
        self.lang = lang
        self._rates.install(self._instance)
        self._result = ctypes.create_string_buffer(RESULT_CAPACITY + 1 + 16)
        self._functions = {}
        self._constants = {}
        self._read_tables(desc)

    def _read_tables(self, desc):
        entries = (A.FunctionEntry * desc.functionCount).from_address(desc.functionTable)
        for index, e in enumerate(entries):
            sigs = (A.Signature * e.overloadCount).from_address(e.signatures)
            signatures = [(s.result, [s.params[k].code for k in range(s.count & 0x7F)])
                          for s in sigs]
            names = [from_cp1252(ctypes.string_at(n)) for n in (e.nameFr, e.nameEn) if n]
            routine = A.Routine(e.routine) if e.routine else None
            f = _Function(names[0] if names else str(index), index, signatures, routine)
            for n in names:
                self._functions.setdefault(fold_name(n), f)
        constants = (A.Constant * desc.constantCount).from_address(desc.constantTable)
        for c in constants:
            if c.type == 12:
                value = from_cp1252(ctypes.string_at(c.value)) if c.value else ""
            else:
                value = ctypes.c_int32(c.value & 0xFFFFFFFF).value
            for n in (c.nameFr, c.nameEn):
                if n:
                    self._constants.setdefault(fold_name(from_cp1252(ctypes.string_at(n))), value)

    # -- life cycle ---------------------------------------------------------

    def close(self):
        """Releases the instance; the routines can no longer be called."""
        self._finalizer()

    @property
    def closed(self):
        return not self._finalizer.alive

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    # -- names --------------------------------------------------------------

    def functions(self):
        """The names of the routines, as the component spells them."""
        return sorted({f.name for f in self._functions.values()})

    def constants(self):
        """The constants, by folded name."""
        return dict(self._constants)

    def constant(self, name):
        return self._constants[fold_name(name)]

    def __getattr__(self, name):
        if name.startswith("_"):
            raise AttributeError(name)
        key = fold_name(name)
        if key in self.__dict__.get("_functions", {}):
            def routine(*args):
                return self.call(name, *args)
            routine.__name__ = routine.__qualname__ = name
            routine.__doc__ = self._describe(self._functions[key])
            return routine
        if key in self.__dict__.get("_constants", {}):
            return self._constants[key]
        raise AttributeError("the component has no routine or constant %r" % name)

    @staticmethod
    def _describe(f):
        """The overloads of a routine, by their parameter and result codes."""
        lines = ["%s: %d overload(s)" % (f.name, len(f.signatures))]
        for result, codes in f.signatures:
            lines.append("  (%s) -> result code %d" % (", ".join("0x%02X" % c for c in codes), result))
        return "\n".join(lines)

    def __dir__(self):
        return list(super().__dir__()) + self.functions()

    # -- calls --------------------------------------------------------------

    def call(self, name, *args):
        """Calls a routine: its result, or (result, out1, ...) when the
        routine wrote into some of its arguments."""
        result, outputs = self.call_ex(name, *args)
        if not outputs:
            return result
        return (result,) + tuple(outputs[k] for k in sorted(outputs))

    def call_ex(self, name, *args):
        """Calls a routine: (result, {argument index from 0: value written
        back}). Arguments wrapped in Const are not written into."""
        if self.closed:
            raise ValueError("the component is closed")
        f = self._functions.get(fold_name(name))
        if f is None:
            raise AttributeError("the component has no routine %r" % name)
        constant = [isinstance(a, Const) for a in args]
        values = [a.value if isinstance(a, Const) else a for a in args]
        kinds = [M.kind_of(v) for v in values]
        overload = self._choose(f, kinds)
        if overload < 0:
            given = ", ".join(M.KIND_NAMES[k] if k != M.NONE else type(v).__name__
                              for k, v in zip(kinds, values))
            raise TypeError("%s: no overload takes %s" % (
                name, "(" + given + ")" if values else "no arguments"))
        result_code, codes = f.signatures[overload]
        count = len(values)
        placed = [None]
        for k, code in enumerate(codes):
            if code not in M.FORMS:
                raise TypeError("%s: parameter code %d is not supported" % (name, code))
            label = "argument %d of %s" % (k + 1, name)
            placed.append(M.place(code, values[k], kinds[k], label))

        pointers = (A.addr * (count + 1))()
        types = (ctypes.c_uint8 * (count + 1))()
        sizes = (ctypes.c_uint16 * (count + 1))()
        flags = (ctypes.c_uint8 * (count + 1))()
        error_slot = ctypes.c_int16(0)
        for k in range(1, count + 1):
            pointers[k] = ctypes.addressof(placed[k].value)
            types[k] = placed[k].type
            sizes[k] = placed[k].size
            flags[k] = A.FLAG_CONSTANT if constant[k - 1] else 0
        ctypes.memset(self._result, 0, len(self._result))
        ctx = A.CallContext()
        ctx.overload = overload
        ctx.argCount = count
        ctx.argValues = ctypes.addressof(pointers)
        ctx.argTypes = ctypes.addressof(types)
        ctx.argSizes = ctypes.addressof(sizes)
        ctx.errorSlot = ctypes.addressof(error_slot)
        ctx.resultType = result_code
        ctx.resultBuffer = ctypes.addressof(self._result)
        ctx.resultCapacity = RESULT_CAPACITY
        ctx.argFlags = ctypes.addressof(flags)
        ctx.instance = self._instance
        ctx.stringModule = self._lib._handle or 0
        ctx.progressWindow = 0

        ok = f.routine(ctypes.byref(ctx)) if f.routine else 0
        if not ok:
            self._raise(ctx)
        if ctx.error.items:
            self._entry(A.CMD_RELEASE_RECORD, 0, ctypes.addressof(ctx.error))

        outputs = {}
        for k in range(1, count + 1):
            if flags[k] != A.FLAG_OUTPUT or constant[k - 1]:
                continue
            got, v = M.read_back(codes[k - 1], placed[k], types[k], sizes[k])
            if got:
                outputs[k - 1] = v
        length = min(ctx.resultLength, RESULT_CAPACITY)
        return M.decode_result(ctx.resultType, ctypes.addressof(self._result), length), outputs

    @staticmethod
    def _choose(f, kinds):
        best, best_cost = -1, 0
        for o, (_, codes) in enumerate(f.signatures):
            if len(codes) != len(kinds):
                continue
            total = 0
            for kind, code in zip(kinds, codes):
                c = M.cost(kind, code)
                if c < 0:
                    total = -1
                    break
                total += c
            if total >= 0 and (best < 0 or total < best_cost):
                best, best_cost = o, total
        return best

    def _raise(self, ctx):
        err = ctx.error
        if not err.items and not err.messageId:
            raise Error(0, "")
        text = ""
        if err.items and err.itemCount:
            item = A.ErrorItem.from_address(err.items)
            if item.text:
                text = from_cp1252(ctypes.string_at(item.text))
        ident = err.messageId
        self._entry(A.CMD_RELEASE_RECORD, 0, ctypes.addressof(ctx.error))
        raise Error(ident, text)


_shared = None


def shared():
    """The component instance the archive, compaction and xls helpers use
    when they are not given one; created on first use."""
    global _shared
    if _shared is None or _shared.closed:
        _shared = Component()
    return _shared
