# Writes the first sheet of a workbook as CSV with xlrd, the way a user would
# turn a workbook into text in Python: python3 dump.py FILE.xls > out.csv
import csv
import sys

import xlrd

book = xlrd.open_workbook(sys.argv[1])
sheet = book.sheet_by_index(0)
out = csv.writer(sys.stdout, lineterminator="\n")
for r in range(sheet.nrows):
    out.writerow(sheet.row_values(r))
