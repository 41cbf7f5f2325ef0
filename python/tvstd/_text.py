"""Text and amounts as the component holds them: Windows-1252 bytes (its five
unassigned bytes travel as the control characters of the same number, as the
shell does), names folded for lookup (case and accents ignored), and the
10-byte Currency (signed millionths, two's complement, little-endian)."""
import decimal

_UNASSIGNED = {0x81, 0x8D, 0x8F, 0x90, 0x9D}


def to_cp1252(text):
    out = bytearray()
    for ch in text:
        try:
            out += ch.encode("cp1252")
        except UnicodeEncodeError:
            out.append(ord(ch) if ord(ch) in _UNASSIGNED else ord("?"))
    return bytes(out)


def from_cp1252(data):
    return "".join(
        chr(b) if b in _UNASSIGNED else bytes((b,)).decode("cp1252") for b in data
    )


# Base letters of U+00C0 to U+00FF ("": not a letter with an accent).
_BASE = (
    "aaaaaaaceeeeiiii"
    "dnooooo\0ouuuuyts"
    "aaaaaaaceeeeiiii"
    "dnooooo\0ouuuuyty"
)
_SPECIAL = {
    0xC6: "ae", 0xE6: "ae", 0xDF: "ss", 0x152: "oe", 0x153: "oe",
    0x160: "s", 0x161: "s", 0x17D: "z", 0x17E: "z", 0x178: "y",
}


def fold_name(name):
    out = []
    for ch in name:
        cp = ord(ch)
        if cp < 0x80:
            out.append(ch.lower() if "A" <= ch <= "Z" else ch)
        elif cp in _SPECIAL:
            out.append(_SPECIAL[cp])
        elif 0xC0 <= cp <= 0xFF and _BASE[cp - 0xC0] != "\0":
            out.append(_BASE[cp - 0xC0])
        else:
            out.append(ch)
    return "".join(out)


_SCALE = 10**6
_LIMIT = 1 << 79


def currency_from_decimal(value):
    """The 10 bytes of an amount given as a Decimal, int or decimal text:
    six decimals, the seventh rounding half away from zero; None when out of
    range."""
    try:
        d = decimal.Decimal(value)
    except decimal.InvalidOperation:
        return None
    if not d.is_finite():
        return None
    with decimal.localcontext() as ctx:
        ctx.prec = 60
        scaled = (abs(d) * _SCALE).quantize(decimal.Decimal(1), rounding=decimal.ROUND_HALF_UP)
    n = int(scaled)
    negative = d.is_signed()
    if n > _LIMIT or (n == _LIMIT and not negative):
        return None
    if negative:
        n = -n
    return (n & ((1 << 80) - 1)).to_bytes(10, "little")


def currency_to_decimal(data):
    n = int.from_bytes(bytes(data[:10]), "little", signed=True)
    sign = "-" if n < 0 else ""
    whole, frac = divmod(abs(n), _SCALE)
    text = "%s%d.%06d" % (sign, whole, frac)
    text = text.rstrip("0").rstrip(".")
    if text == "-0":
        text = "0"
    return decimal.Decimal(text)


def currency_text(d):
    """An amount printed as the shell prints it."""
    return str(currency_to_decimal(currency_from_decimal(d)))
