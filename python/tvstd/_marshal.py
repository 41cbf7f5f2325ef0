"""Python values into the declared forms of a routine's arguments and back.

One row per parameter code says which kinds of value reach it and at what
cost, and how an argument of that code is placed and read back once the
routine wrote into it; the overload needing the fewest conversions wins, the
first of equals. These are the rules of the command-line shell, so that a
call gives the same answer from either."""
import ctypes
import decimal
import math
import struct

from . import _abi as A
from ._text import currency_from_decimal, currency_to_decimal, from_cp1252, to_cp1252

MIN_BUFFER = 16


class Handle(int):
    """An address or handle answered by the component (a window, a zone
    element, an archive...), passed back as is."""

    def __repr__(self):
        return "Handle(%d)" % int(self)


class Const:
    """Marks an argument as a constant: the routine may not write into it.
    Plain values are passed as variables, so their outputs come back."""

    __slots__ = ("value",)

    def __init__(self, value):
        self.value = value


# Kinds, in the order of the cost columns.
NONE, UNBOUND, INT, REAL, STRING, BOOL, MONEY, HANDLE = range(8)
KIND_NAMES = ["nothing", "unset variable", "integer", "real", "string", "boolean",
              "currency", "handle"]


def kind_of(value):
    if value is None:
        return UNBOUND
    if isinstance(value, bool):
        return BOOL
    if isinstance(value, Handle):
        return HANDLE
    if isinstance(value, int):
        return INT
    if isinstance(value, float):
        return REAL
    if isinstance(value, str):
        return STRING
    if isinstance(value, decimal.Decimal):
        return MONEY
    return NONE


class Placed:
    """One argument as the routine receives it; the buffers live as long as
    this object."""

    __slots__ = ("value", "bytes", "type", "size")

    def __init__(self, type_, size):
        self.value = ctypes.create_string_buffer(MIN_BUFFER)
        self.bytes = None
        self.type = type_
        self.size = size


def _text_buffer(value):
    data = to_cp1252(value)
    if len(data) >= 0xFFFF:
        raise ValueError("string argument too long")
    buf = ctypes.create_string_buffer(max(MIN_BUFFER, len(data) + 1))
    buf.raw = data + b"\0" * (len(buf) - len(data))
    return buf, len(data)


def _put(arg, fmt, v):
    struct.pack_into(fmt, arg.value, 0, v)


def _real_text(v):
    # The shortest text that reads back as the same double, as a literal
    # written in a script would be.
    return format(decimal.Decimal(repr(v)), "f")


def place_any(v, k, label, arg):
    if k == INT:
        if -(1 << 31) <= v < (1 << 31):
            _put(arg, "<i", v)
            arg.type, arg.size = A.T_LONG, 4
        elif 0 <= v < (1 << 32):
            _put(arg, "<I", v)
            arg.type, arg.size = A.T_ULONG, 4
        else:
            _put(arg, "<d", float(v))
            arg.type, arg.size = A.T_REAL, 8
    elif k == BOOL:
        _put(arg, "<i", int(bool(v)))
        arg.type, arg.size = A.T_LONG, 4
    elif k == REAL:
        _put(arg, "<d", v)
        arg.type, arg.size = A.T_REAL, 8
    elif k == MONEY:
        data = currency_from_decimal(v)
        if data is None:
            raise ValueError("%s: %s is out of the Currency range" % (label, v))
        ctypes.memmove(arg.value, data, 10)
        arg.type, arg.size = A.T_CURRENCY, 10
    elif k == HANDLE:
        _put(arg, "<I", int(v) & 0xFFFFFFFF)
        arg.type, arg.size = A.T_ULONG, 4
    elif k == STRING:
        arg.value, n = _text_buffer(v)
        arg.type, arg.size = A.T_STRING, n + 1


def place_int32(v, k, label, arg):
    if k == REAL:
        if math.isnan(v) or math.isinf(v) or not (-(1 << 31) <= math.trunc(v) < (1 << 31)):
            raise ValueError("%s: %r does not fit in 32 bits" % (label, v))
        x = math.trunc(v)
    elif k == HANDLE:
        x = int(v) & 0xFFFFFFFF
    else:
        x = int(v)
        if not (-(1 << 31) <= x < (1 << 32)):
            raise ValueError("%s: %d does not fit in 32 bits" % (label, x))
    _put(arg, "<I", x & 0xFFFFFFFF)


def place_real(v, k, label, arg):
    if k == MONEY:
        v = float(currency_to_decimal(currency_from_decimal(v)))
    _put(arg, "<d", float(v))


def place_money(v, k, label, arg):
    data = bytes(10)
    if k != UNBOUND:
        text = str(v) if k != REAL else _real_text(v)
        data = currency_from_decimal(text) if k != MONEY else currency_from_decimal(v)
        if data is None:
            raise ValueError("%s: %s is out of the Currency range" % (label, text))
    ctypes.memmove(arg.value, data, 10)


def place_string(v, k, label, arg):
    arg.value, n = _text_buffer(v)
    arg.size = n + 1


def place_bytes(v, k, label, arg):
    arg.value, n = _text_buffer(v)
    arg.size = n


def place_handle(v, k, label, arg):
    if k == STRING:
        data = to_cp1252(v)
        arg.bytes = ctypes.create_string_buffer(data, max(MIN_BUFFER, len(data) + 1))
        h = ctypes.addressof(arg.bytes)
        arg.size = min(len(data), 0xFFFF)
    else:
        h = int(v)
        arg.size = A.PTR
    struct.pack_into("N", arg.value, 0, h & ((1 << (8 * A.PTR)) - 1))


# How a written-back value is read.
BY_TYPE, LONG, REAL_B, CURRENCY, STRING_B, HANDLE_B = range(6)

#            code               costs by kind (none, unset, int, real, str, bool, money, handle)
FORMS = {
    A.P_ANY:          ((-1, -1, 0, 0, 0, 0, 0, 0), 0, 0, place_any, BY_TYPE),
    A.P_INT:          ((-1, -1, 0, 1, -1, 1, -1, 1), A.T_LONG, 4, place_int32, LONG),
    A.P_LONG:         ((-1, -1, 0, 1, -1, 1, -1, 1), A.T_LONG, 4, place_int32, LONG),
    A.P_BOOL:         ((-1, -1, 1, -1, -1, 0, -1, -1), A.T_LONG, 4, place_int32, LONG),
    A.P_REAL:         ((-1, -1, 1, 0, -1, -1, 1, -1), A.T_REAL, 8, place_real, REAL_B),
    A.P_CURRENCY:     ((-1, -1, 1, 1, -1, -1, 0, -1), A.T_CURRENCY, 10, place_money, CURRENCY),
    A.P_CURRENCY_REF: ((-1, 0, 1, 1, -1, -1, 0, -1), A.T_CURRENCY, 10, place_money, CURRENCY),
    A.P_STRING:       ((-1, -1, -1, -1, 0, -1, -1, -1), A.T_STRING, 0, place_string, STRING_B),
    A.P_BYTES:        ((-1, -1, -1, -1, 0, -1, -1, -1), A.T_STRING, 0, place_bytes, STRING_B),
    A.P_ADDRESS:      ((-1, -1, 1, -1, 1, -1, -1, 0), A.T_ULONG, 0, place_handle, HANDLE_B),
    A.P_DC:           ((-1, -1, 1, -1, -1, -1, -1, 0), A.T_ULONG, 0, place_handle, HANDLE_B),
    A.P_WINDOW:       ((-1, -1, 1, -1, -1, -1, -1, 0), A.T_ULONG, 0, place_handle, HANDLE_B),
}


def cost(kind, code):
    form = FORMS.get(code)
    return form[0][kind] if form else -1


def place(code, value, kind, label):
    costs, type_, size, placer, _ = FORMS[code]
    arg = Placed(type_, size)
    placer(value, kind, label, arg)
    return arg


def _cstring(buf, cap):
    raw = ctypes.string_at(buf, cap)
    end = raw.find(b"\0")
    return raw if end < 0 else raw[:end]


def decode_stored(type_, buf, cap, size):
    raw = ctypes.string_at(buf, min(cap, 16)) if type_ != A.T_STRING else None
    fmt = {A.T_CHAR: "<b", A.T_BYTE: "<B", A.T_SHORT: "<h", A.T_USHORT: "<H",
           A.T_LONG: "<i", A.T_ULONG: "<I", A.T_FLOAT: "<f", A.T_REAL: "<d"}.get(type_)
    if fmt:
        return True, struct.unpack_from(fmt, raw)[0]
    if type_ == A.T_CURRENCY:
        return True, currency_to_decimal(raw)
    if type_ == A.T_STRING:
        return True, from_cp1252(_cstring(buf, cap))
    if type_ in (A.T_BYTES12, A.T_BYTES13, A.T_BYTES14):
        return True, from_cp1252(ctypes.string_at(buf, min(size, cap)))
    return False, None


def read_back(code, arg, type_, size):
    back = FORMS[code][4]
    buf = ctypes.addressof(arg.value)
    cap = len(arg.value)
    if back == HANDLE_B:
        return True, Handle(struct.unpack_from("N", arg.value)[0])
    type_ = {LONG: A.T_LONG, REAL_B: A.T_REAL, CURRENCY: A.T_CURRENCY,
             STRING_B: A.T_STRING}.get(back, type_)
    return decode_stored(type_, buf, cap, size)


def decode_result(result_type, buf, length):
    raw = ctypes.string_at(buf, 16)
    if result_type == A.R_SHORT:
        return struct.unpack_from("<h", raw)[0]
    if result_type == A.R_LONG:
        return struct.unpack_from("<i", raw)[0]
    if result_type == A.R_BOOL:
        return struct.unpack_from("<h", raw)[0] != 0
    if result_type == A.R_REAL:
        return struct.unpack_from("<d", raw)[0]
    if result_type == A.R_HANDLE:
        return Handle(struct.unpack_from("N", raw)[0])
    if result_type == A.R_STRING:
        return from_cp1252(ctypes.string_at(buf, length))
    if result_type == A.R_CURRENCY:
        return currency_to_decimal(raw)
    return None
