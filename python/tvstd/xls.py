"""A workbook's sheet as rows of Python values, through the component's xls
routines: the first row holds the column titles, the others one value per
column by the column's type (str, int or float, datetime.date,
datetime.time; None for an empty or unreadable cell)."""
import datetime
import os

from . import Error, shared

TEXT, NUMBER, DATE, TIME = 1, 2, 3, 4
_FAILED = "\x01"


class XlsError(Error):
    pass


def _number(text):
    try:
        return int(text)
    except ValueError:
        try:
            return float(text)
        except ValueError:
            return text


def _date(text):
    try:
        day, month, year = (int(p) for p in text.split("/"))
        return datetime.date(year, month, day)
    except ValueError:
        return text


def _time(text):
    try:
        parts = [int(p) for p in text.split(":")]
        return datetime.time(*parts[:3])
    except (ValueError, TypeError):
        return text


_CONVERT = {NUMBER: _number, DATE: _date, TIME: _time}


def read(path, component=None):
    c = component or shared()
    path = os.fspath(path)
    h = c.xlsOpen(path)
    if h < 0:
        raise XlsError(-1, c.xlsError(-1))
    try:
        columns = c.xlsNbColumns(h)
        rows = c.xlsNbRows(h)
        if columns < 0 or rows < 0:
            raise XlsError(-1, c.xlsError(h))
        types = [c.xlsColumnType(h, k) for k in range(1, columns + 1)]
        sheet = []
        for r in range(1, rows + 1):
            row = []
            for k in range(1, columns + 1):
                text = c.xlsData(h, r, k)
                if text == _FAILED or text == "":
                    row.append(None)
                elif r == 1:
                    row.append(text)
                else:
                    row.append(_CONVERT.get(types[k - 1], str)(text))
            sheet.append(row)
        return sheet
    finally:
        c.xlsClose(h)
