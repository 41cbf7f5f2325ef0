"""The shell's script language run through the binding, printing what the
shell prints, so that a script's output from both can be compared line by
line. Literals and constants are passed as constants, variables as
variables (they receive what the routine writes back), as the shell does."""
import decimal
import re

import tvstd
from tvstd._marshal import KIND_NAMES, kind_of
from tvstd._text import fold_name

_TOKEN = re.compile(
    r"""\s*(?:
      (?P<hex>0[xX][0-9A-Fa-f]+)
    | (?P<real>(?:\d+\.\d*|\.\d+)(?:[eE][+-]?\d+)?|\d+[eE][+-]?\d+)
    | (?P<int>\d+)
    | (?P<string>"(?:[^"]|"")*")
    | (?P<ident>[A-Za-z_\x80-\U0010FFFF][A-Za-z0-9_\x80-\U0010FFFF]*)
    | (?P<op>[(),+\-=;])
    )""",
    re.VERBOSE,
)


class Fail(Exception):
    pass


def format_real(x):
    """The shortest text of a double, fixed or scientific, as C++ writes it."""
    if x != x or x in (float("inf"), float("-inf")):
        return repr(x)
    d = decimal.Decimal(repr(x))
    sign, digits, exp = d.as_tuple()
    fixed = format(d, "f")
    if "." in fixed:
        fixed = fixed.rstrip("0").rstrip(".")
    if fixed in ("-0", ""):
        fixed = "-0" if sign else "0"
    while len(digits) > 1 and digits[-1] == 0:
        digits = digits[:-1]
        exp += 1
    e = exp + len(digits) - 1
    mant = str(digits[0]) + ("." + "".join(map(str, digits[1:])) if len(digits) > 1 else "")
    sci = ("-" if sign else "") + mant + "e" + ("-" if e < 0 else "+") + "%02d" % abs(e)
    return sci if len(sci) < len(fixed) else fixed


def show(v):
    if v is None:
        return None
    if isinstance(v, bool):
        return "1" if v else "0"
    if isinstance(v, float):
        return format_real(v)
    if isinstance(v, decimal.Decimal):
        return str(v)
    text = str(v)
    # A CR LF separated list prints one item per line.
    if "\r\n" in text:
        items = text.split("\r\n")
        if items[-1] == "":
            items.pop()
        return "\n".join(items)
    return text


class Runner:
    def __init__(self, component, out):
        self.c = component
        self.out = out
        self.errors = []  # the shell's own diagnostics: its standard error
        self.vars = {}
        self.line = 0

    # -- parsing into nested tuples --------------------------------------
    def tokens(self, text):
        toks, pos = [], 0
        while True:
            while pos < len(text) and text[pos].isspace():
                pos += 1
            if text.startswith("//", pos) or pos >= len(text):
                break
            m = _TOKEN.match(text, pos)
            if not m:
                raise Fail("unsupported text")
            pos = m.end()
            kind = m.lastgroup
            val = m.group(kind)
            if kind == "string":
                val = val[1:-1].replace('""', '"')
            toks.append((kind, val))
        toks.append(("end", ""))
        return toks

    def statements(self, toks):
        self.toks, self.pos = toks, 0
        while True:
            while self.peek() == ("op", ";"):
                self.pos += 1
            if self.peek()[0] == "end":
                return
            target = None
            if self.peek()[0] == "ident" and self.toks[self.pos + 1] == ("op", "="):
                target = self.peek()[1]
                self.pos += 2
            expr = self.expr()
            yield target, expr

    def peek(self):
        return self.toks[self.pos]

    def expr(self):
        node = self.unary()
        while self.peek() == ("op", "+"):
            self.pos += 1
            node = ("add", node, self.unary())
        return node

    def unary(self):
        if self.peek() == ("op", "-"):
            self.pos += 1
            inner = self.unary()
            if inner[0] == "lit" and isinstance(inner[1], (int, float)) and not isinstance(
                    inner[1], bool):
                return ("lit", -inner[1])
            return ("neg", inner)
        return self.primary()

    def primary(self):
        kind, val = self.peek()
        self.pos += 1
        if kind == "hex":
            return ("lit", int(val, 16))
        if kind == "int":
            return ("lit", int(val))
        if kind == "real":
            return ("lit", float(val))
        if kind == "string":
            return ("lit", val)
        if (kind, val) == ("op", "("):
            node = self.expr()
            self.pos += 1
            return node
        if kind == "ident":
            if self.peek() == ("op", "("):
                self.pos += 1
                args = []
                if self.peek() != ("op", ")"):
                    args.append(self.expr())
                    while self.peek() == ("op", ","):
                        self.pos += 1
                        args.append(self.expr())
                self.pos += 1
                return ("call", val, args)
            folded = fold_name(val)
            if folded in ("true", "vrai"):
                return ("lit", True)
            if folded in ("false", "faux"):
                return ("lit", False)
            return ("name", val)
        raise Fail("unsupported text")

    # -- evaluation ------------------------------------------------------
    def eval(self, n):
        if n[0] == "lit":
            return n[1]
        if n[0] == "name":
            key = fold_name(n[1])
            if key in self.vars:
                return self.vars[key]
            if key in self.c._constants:
                return self.c._constants[key]
            if key in self.c._functions:
                raise Fail(n[1] + " is a function: call it with ( )")
            raise Fail("unknown name " + n[1])
        if n[0] == "neg":
            v = self.eval(n[1])
            if isinstance(v, (int, float)) and not isinstance(v, (bool, tvstd.Handle)):
                return -v
            raise Fail("cannot negate " + article(v))
        if n[0] == "add":
            a, b = self.eval(n[1]), self.eval(n[2])
            if isinstance(a, str) and isinstance(b, str):
                return a + b
            if plain_number(a) and plain_number(b):
                return a + b
            raise Fail("cannot add %s and %s" % (article(a), article(b)))
        return self.call(n)

    def call(self, n):
        _, name, args = n
        values = []
        for a in args:
            if a[0] == "name" and fold_name(a[1]) not in self.vars and fold_name(
                    a[1]) not in self.c._constants:
                values.append(None)
                continue
            v = self.eval(a)
            constant = a[0] == "lit" or (a[0] == "name" and fold_name(a[1]) not in self.vars)
            values.append(tvstd.Const(v) if constant else v)
        try:
            result, outputs = self.c.call_ex(name, *values)
        except TypeError as e:
            for a, v in zip(args, values):
                if v is None:
                    raise Fail("unknown name " + a[1])
            raise Fail(str(e))
        except ValueError as e:
            raise Fail(str(e))
        for k, v in outputs.items():
            if args[k][0] == "name":
                self.vars[fold_name(args[k][1])] = v
        return result

    def run_line(self, text, number):
        self.line = number
        try:
            toks = self.tokens(text)
        except Fail as e:
            self.errors.append("line %d: %s" % (number, e))
            return
        for target, expr in self.statements(toks):
            try:
                if target is not None:
                    key = fold_name(target)
                    if key in ("true", "false", "vrai", "faux") or key in self.c._constants:
                        raise Fail("cannot assign to the constant " + target)
                    v = self.eval(expr)
                    if v is None:
                        raise Fail("no value to assign to " + target)
                    self.vars[key] = v
                else:
                    text = show(self.eval(expr))
                    if text is not None:
                        self.out.append(text)
            except Fail as e:
                self.errors.append("line %d: %s" % (number, e))
            except tvstd.Error as e:
                self.out.append("error %d: %s" % (e.id, e.text))

    def run(self, script):
        for number, line in enumerate(script.splitlines(), 1):
            self.run_line(line, number)
        return self.out


def plain_number(v):
    return isinstance(v, (int, float)) and not isinstance(v, (bool, tvstd.Handle))


def article(v):
    name = KIND_NAMES[kind_of(v)]
    return ("an " if name[0] in "iu" else "a ") + name
