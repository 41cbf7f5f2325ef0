"""The binding's records laid out as in a 32-bit host, whatever this
process is: the same classes built with 4-byte addresses must give the fixed
offsets and sizes a 32-bit Windows Python will meet."""
import ctypes
import os

import tvstd


def records_with_32_bit_addresses():
    path = os.path.join(os.path.dirname(tvstd.__file__), "_abi.py")
    with open(path, encoding="utf-8") as f:
        source = f.read()
    assert "addr = ctypes.c_size_t" in source
    ns = {}
    exec(compile(source.replace("addr = ctypes.c_size_t", "addr = ctypes.c_uint32"), path, "exec"),
         ns)
    return ns


def test_32_bit_layout():
    r = records_with_32_bit_addresses()
    sizes = {name: ctypes.sizeof(r[name]) for name in
             ("CallContext", "ErrorRecord", "ErrorItem", "Signature", "FunctionEntry", "Constant")}
    assert sizes == {"CallContext": 95, "ErrorRecord": 12, "ErrorItem": 6, "Signature": 63,
                     "FunctionEntry": 19, "Constant": 13}
    offsets = [
        (r["CallContext"], "resultType", 22), (r["CallContext"], "resultBuffer", 23),
        (r["CallContext"], "argFlags", 35), (r["CallContext"], "instance", 53),
        (r["CallContext"], "stringModule", 71), (r["CallContext"], "error", 75),
        (r["CallContext"], "progressWindow", 91),
        (r["HostDescription"], "functionCount", 4), (r["HostDescription"], "functionTable", 6),
        (r["HostDescription"], "constantCount", 20), (r["HostDescription"], "constantTable", 22),
        (r["HostDescription"], "hostModule", 352),
        (r["InstanceHead"], "hostWord", 560), (r["InstanceHead"], "euroRatesObtained", 580),
        (r["InstanceHead"], "euroRateTable", 584),
        (r["RateTable"], "count", 8), (r["RateTable"], "defaultMemory", 16),
    ]
    assert [(c.__name__, f, getattr(c, f).offset) for c, f, _ in offsets] == \
        [(c.__name__, f, o) for c, f, o in offsets]
