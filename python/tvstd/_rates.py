"""The euro rate table a host hands the component: the sixteen currencies of
the constants eEUR to eFIM at their fixed rates, in millionths of a unit per
euro (the same table the command-line shell offers), optionally changed."""
import ctypes
import decimal

from . import _abi as A

BUILTIN = [
    ("EUR", 1000000), ("FRF", 6559570), ("ITL", 1936270000), ("BEF", 40339900),
    ("LUF", 40339900), ("DEM", 1955830), ("ATS", 13760300), ("DKK", 7460000),
    ("ESP", 166386000), ("IEP", 787564), ("NLG", 2203710), ("PTE", 200482000),
    ("GBP", 700000), ("SEK", 9400000), ("GRD", 340750000), ("FIM", 5945730),
]


class Rates:
    """A rate table kept alive for as long as the component may read it."""

    def __init__(self, changes=None):
        table = list(BUILTIN)
        for code, rate in (changes or {}).items():
            code = code.upper()
            index = [c for c, _ in table].index(code)
            if index == 0:
                raise ValueError("the euro stays at 1")
            millionths = int(decimal.Decimal(str(rate)) * 1000000)
            if not 0 < millionths <= 0xFFFFFFFF:
                raise ValueError("rate of %s out of range: %s" % (code, rate))
            table[index] = (code, millionths)
        self.rates = (ctypes.c_uint32 * len(table))(*[r for _, r in table])
        self.names = (ctypes.c_char * (8 * len(table)))()
        for i, (code, _) in enumerate(table):
            ctypes.memmove(ctypes.addressof(self.names) + 8 * i, code.encode(), len(code))
        self.table = A.RateTable()
        self.table.rates = ctypes.addressof(self.rates)
        self.table.names = ctypes.addressof(self.names)
        self.table.count = len(table)

    def install(self, instance):
        head = A.InstanceHead.from_address(instance)
        head.euroRateTable = ctypes.addressof(self.table)
        head.euroRatesObtained = 1
