// The hex view's tools that need no page: byte patterns, byte search, the data
// inspector and copied text, under Node without a browser.
'use strict';
const { test } = require('node:test');
const assert = require('node:assert/strict');
const tools = require('../../viewer/hex_tools.js');

test('two or more hex pairs are a byte pattern; anything else is a label', () => {
  const cases = [
    ['A5 90 3A', [0xa5, 0x90, 0x3a]],
    ['  a5   90 ', [0xa5, 0x90]],
    ['A5', null], // one pair could be a label
    ['A590', null],
    ['A5 9', null],
    ['A5 G0', null],
    ['tag 00', null],
    ['', null],
  ];
  for (const [query, bytes] of cases) {
    const pattern = tools.bytePattern(query);
    assert.deepEqual(pattern && Array.from(pattern), bytes, JSON.stringify(query));
  }
});

test('byte search finds every place, overlapping ones and one at the very end', () => {
  const bytes = Uint8Array.from([0, 0, 0, 1, 0, 0, 2, 0, 0]);
  assert.deepEqual(Array.from(tools.findBytes(bytes, Uint8Array.from([0, 0]))), [0, 1, 4, 7]);
  assert.deepEqual(Array.from(tools.findBytes(bytes, Uint8Array.from([0, 2, 0]))), [5]);
  assert.deepEqual(Array.from(tools.findBytes(bytes, Uint8Array.from([2, 0, 0, 0]))), []); // would run past the end
  assert.deepEqual(Array.from(tools.findBytes(bytes, Uint8Array.from([0, 0]), 2)), [0, 1]); // at most the limit
});

test('the inspector reads little-endian at the cursor and says "-" where the movie ends', () => {
  const bytes = Uint8Array.from([0x00, 0x80, 0xff, 0xff, 0x00, 0x00, 0xf8, 0x3f, 0x01]);
  const at = (offset) => Object.fromEntries(tools.inspect(bytes, offset));
  assert.deepEqual(at(0), {
    u8: '0', s8: '0', u16: '32768', s16: '-32768', u32: '4294934528', s32: '-32768',
    f32: 'NaN', f64: String(Buffer.from(bytes).readDoubleLE(0)), 'fixed 8.8': '-128', 'fixed 16.16': '-0.5',
  });
  assert.deepEqual(at(6), {
    u8: '248', s8: '-8', u16: '16376', s16: '16376', u32: '-', s32: '-', f32: '-', f64: '-',
    'fixed 8.8': '63.96875', 'fixed 16.16': '-',
  });
  assert.deepEqual(Object.values(at(9)), Array(10).fill('-'));
});

test('a range is copied as hex pairs or as the ASCII column shows it', () => {
  const bytes = Uint8Array.from([0x41, 0x00, 0x7e, 0x7f, 0x20, 0xe9]);
  assert.equal(tools.copyText(bytes, 0, 5, 'hex'), '41 00 7E 7F 20 E9');
  assert.equal(tools.copyText(bytes, 0, 5, 'text'), 'A.~. .');
  assert.equal(tools.copyText(bytes, 2, 2, 'hex'), '7E');
});
