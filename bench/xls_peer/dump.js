// Writes the first sheet of a workbook as CSV with the npm package "xlsx":
// node dump.js FILE.xls > out.csv
'use strict';
const XLSX = require('xlsx');

const book = XLSX.readFile(process.argv[2]);
process.stdout.write(XLSX.utils.sheet_to_csv(book.Sheets[book.SheetNames[0]]));
