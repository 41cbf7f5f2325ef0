"""The component's binary records as ctypes structures, packed as the host
lays them out; every address or handle field is pointer-sized, so the same
classes serve a 32-bit and a 64-bit process."""
import ctypes
import sys

addr = ctypes.c_size_t

# Parameter codes of signature records.
P_ANY, P_INT, P_LONG, P_REAL = 0x00, 0x02, 0x04, 0x05
P_CURRENCY_REF, P_STRING, P_ADDRESS, P_BYTES = 0x07, 0x08, 0x09, 0x0B
P_BOOL, P_DC, P_WINDOW, P_CURRENCY = 0x0C, 0x0F, 0x10, 0x13

# Result codes.
R_NONE, R_SHORT, R_LONG, R_BOOL, R_REAL, R_HANDLE, R_STRING = 0, 1, 2, 3, 4, 5, 6
R_CURRENCY = 8

# Runtime value codes.
T_CHAR, T_BYTE, T_SHORT, T_USHORT, T_LONG, T_ULONG, T_FLOAT = 1, 2, 3, 4, 5, 6, 7
T_REAL, T_CURRENCY, T_BYTES12, T_BYTES13, T_BYTES14, T_STRING = 9, 10, 12, 13, 14, 15

FLAG_CONSTANT = ord("C")
FLAG_OUTPUT = ord("O")

CMD_CREATE, CMD_RELEASE, CMD_DESCRIBE = 1, 2, 3
CMD_RELEASE_RECORD, CMD_VERSION, CMD_LANGUAGE = 9, 10, 12

PTR = ctypes.sizeof(addr)


class Packed(ctypes.Structure):
    _pack_ = 1


class ErrorItem(Packed):
    _fields_ = [("language", ctypes.c_uint16), ("text", addr)]


class ErrorRecord(Packed):
    _fields_ = [
        ("kind", ctypes.c_uint16),
        ("itemCount", ctypes.c_uint16),
        ("messageId", ctypes.c_uint32),
        ("items", addr),
    ]


class CallContext(Packed):
    _fields_ = [
        ("unused0", ctypes.c_uint16),
        ("overload", ctypes.c_int16),
        ("argCount", ctypes.c_int16),
        ("argValues", addr),
        ("argTypes", addr),
        ("argSizes", addr),
        ("errorSlot", addr),
        ("resultType", ctypes.c_uint8),
        ("resultBuffer", addr),
        ("resultCapacity", ctypes.c_uint32),
        ("resultLength", ctypes.c_uint32),
        ("argFlags", addr),
        ("lastMessageId", ctypes.c_uint32),
        ("unused43", ctypes.c_uint8 * 10),
        ("instance", addr),
        ("unused57", ctypes.c_uint8 * 14),
        ("stringModule", addr),
        ("error", ErrorRecord),
        ("unused87", ctypes.c_uint8 * 4),
        ("progressWindow", addr),
    ]


class HostDescription(Packed):
    _fields_ = [
        ("unused0", ctypes.c_uint8 * 4),
        ("functionCount", ctypes.c_uint16),
        ("functionTable", addr),
        ("unusedA", ctypes.c_uint8 * (20 - 6 - PTR)),
        ("constantCount", ctypes.c_uint16),
        ("constantTable", addr),
        ("unusedB", ctypes.c_uint8 * (52 - 22 - PTR)),
        ("traceKind", ctypes.c_uint16),
        ("traceFile", ctypes.c_char * 20),
        ("traceTerminator", ctypes.c_uint8),
        ("unusedC", ctypes.c_uint8 * (352 - 75)),
        ("hostModule", addr),
        ("unusedD", ctypes.c_uint8 * 16),
    ]


class ParamDescriptor(Packed):
    _fields_ = [("code", ctypes.c_uint8), ("zero", ctypes.c_uint8 * 5)]


class Signature(Packed):
    _fields_ = [
        ("count", ctypes.c_uint8),
        ("result", ctypes.c_uint8),
        ("params", ParamDescriptor * 10),
        ("zero", ctypes.c_uint8),
    ]


class FunctionEntry(Packed):
    _fields_ = [
        ("overloadCount", ctypes.c_uint8),
        ("signatures", addr),
        ("nameFr", addr),
        ("nameEn", addr),
        ("routine", addr),
        ("zero", ctypes.c_uint16),
    ]


class Constant(Packed):
    _fields_ = [
        ("nameFr", addr),
        ("nameEn", addr),
        ("type", ctypes.c_uint8),
        ("value", addr),
    ]


# The 32-bit Windows component uses the callee-pops convention for its
# entry and routines; everywhere else it is the platform's C convention.
if sys.platform == "win32":
    FUNCTYPE = ctypes.WINFUNCTYPE
else:
    FUNCTYPE = ctypes.CFUNCTYPE

Entry = FUNCTYPE(ctypes.c_int, ctypes.c_int16, addr, addr)
Routine = FUNCTYPE(ctypes.c_int, ctypes.POINTER(CallContext))


class InstanceHead(Packed):
    """The instance record up to the currency fields: the host never reads it
    otherwise, but a host without an exported rate table hands its table over
    here, as if the component had already asked for it."""

    _fields_ = [
        ("zones", addr * 4),
        ("zoneTempPath", ctypes.c_char * 262),
        ("zoneWords", ctypes.c_uint16 * 5),
        ("mciError", ctypes.c_int32),
        ("mciResult", ctypes.c_char * 256),
        ("mciLibrary", addr),
        ("cursorList", addr),
        ("cursorBlocks", addr),
        ("hostWord", addr),
        ("sysDC", addr),
        ("sysDCWindow", addr),
        ("unused572", ctypes.c_uint8 * 8),
        ("euroRatesObtained", ctypes.c_int32),
        ("euroRateTable", addr),
    ]


class RateTable(Packed):
    _fields_ = [
        ("rates", addr),
        ("names", addr),
        ("count", ctypes.c_uint16),
        ("unused", ctypes.c_uint8 * 4),
        ("defaultView", ctypes.c_uint16),
        ("defaultMemory", ctypes.c_uint16),
    ]
