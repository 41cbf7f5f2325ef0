// Reads every cell of the first sheet of a workbook with the npm package
// "xlsx" and prints "<cells> <milliseconds>" (open and read, without Node's
// start-up). The benchmark runs it on the file it read itself.
'use strict';
const XLSX = require('xlsx');

const path = process.argv[2];
if (!path) {
  console.error('usage: node read.js FILE.xls');
  process.exit(2);
}
const start = process.hrtime.bigint();
const book = XLSX.readFile(path, { dense: false });
const sheet = book.Sheets[book.SheetNames[0]];
const range = XLSX.utils.decode_range(sheet['!ref']);
let cells = 0;
let length = 0;
for (let r = range.s.r; r <= range.e.r; ++r) {
  for (let c = range.s.c; c <= range.e.c; ++c) {
    const cell = sheet[XLSX.utils.encode_cell({ r, c })];
    if (cell === undefined) continue;
    length += XLSX.utils.format_cell(cell).length;
    ++cells;
  }
}
const ms = Number(process.hrtime.bigint() - start) / 1e6;
process.stdout.write(`${cells} ${ms.toFixed(3)} ${length}\n`);
