'use strict';

// Text for the terminal: what the machine names (processes, mount points,
// interfaces, models) made safe to show, and measured in terminal columns.

// Characters a terminal would act on or that would break a row: C0 and C1
// controls and DEL (escape sequences, newlines, tabs), the line and
// paragraph separators, the bidirectional overrides and isolates (they
// reorder the rest of the row), a half of a surrogate pair, and U+FFFD, which
// the add-on gives for bytes that are not UTF-8.
const UNSHOWABLE = /[\p{Cc}\p{Zl}\p{Zp}\p{Bidi_Control}\uFFFD]|\p{Cs}/gu;

// Each such character becomes one '?', as ps(1) and ls(1) writing to a
// terminal show them, so a row keeps its width and its line.
function visible(text) {
  return String(text).replace(UNSHOWABLE, '?');
}

// Code points that take no column: combining marks, the zero-width format
// characters (joiners, the byte-order mark) and variation selectors.
const ZERO_WIDTH = /[\p{Mn}\p{Me}\p{Cf}\uFE00-\uFE0F]/u;

// Code points that take two columns: the East Asian wide and full-width
// blocks and the emoji pictographs, as wcwidth(3) counts them.
const WIDE = [
  [0x1100, 0x115f],
  [0x2e80, 0x303e],
  [0x3041, 0x33ff],
  [0x3400, 0x4dbf],
  [0x4e00, 0x9fff],
  [0xa000, 0xa4cf],
  [0xac00, 0xd7a3],
  [0xf900, 0xfaff],
  [0xfe30, 0xfe4f],
  [0xff00, 0xff60],
  [0xffe0, 0xffe6],
  [0x1f300, 0x1f64f],
  [0x1f900, 0x1f9ff],
  [0x20000, 0x3fffd],
];

function charWidth(char) {
  if (ZERO_WIDTH.test(char)) return 0;
  const code = char.codePointAt(0);
  return WIDE.some(([low, high]) => code >= low && code <= high) ? 2 : 1;
}

// The columns a visible text takes.
function width(text) {
  let columns = 0;
  for (const char of text) columns += charWidth(char);
  return columns;
}

// The longest start of a visible text that takes at most `columns`.
function cut(text, columns) {
  let used = 0;
  let end = 0;
  for (const char of text) {
    const w = charWidth(char);
    if (used + w > columns) break;
    used += w;
    end += char.length;
  }
  return text.slice(0, end);
}

function padEnd(text, columns) {
  return text + ' '.repeat(Math.max(0, columns - width(text)));
}

function padStart(text, columns) {
  return ' '.repeat(Math.max(0, columns - width(text))) + text;
}

// Rows of cells as columns aligned on the left, two blanks apart; every cell
// is shown visible. The last column is not padded.
function table(rows) {
  const cells = rows.map((row) => row.map((cell) => visible(cell)));
  const widths = [];
  for (const row of cells) row.forEach((cell, i) => (widths[i] = Math.max(widths[i] ?? 0, width(cell))));
  return cells.map((row) => row.map((cell, i) => (i === row.length - 1 ? cell : padEnd(cell, widths[i]))).join('  '));
}

module.exports = { visible, width, cut, padEnd, padStart, table };
