// The page's rule for a field's value, run on the cases that the host's rule runs too
// (tests/cases/field_values.json), under Node without a browser.
'use strict';
const { test } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const fields = require('../../viewer/field_value.js');

const cases = JSON.parse(fs.readFileSync(path.join(__dirname, '../cases/field_values.json'), 'utf8'));
const bytesOf = (hex) => Uint8Array.from(hex.split(' ').filter(Boolean), (pair) => parseInt(pair, 16));
const reservedOf = (c) => ('reserved' in c ? c.reserved : fields.packField(...c.field));

// The text the host prints for an expected value: numbers as JavaScript prints them,
// strings with every character outside printable ASCII escaped.
const expectedText = (value) => (typeof value === 'number' ? String(value) : fields.asciiJson(value));

for (const c of cases) {
  test(c.name, () => {
    const info = fields.fieldInfo(reservedOf(c));
    if (c.type === null) {
      assert.equal(info, null);
      return;
    }
    assert.equal(info.typeName, c.type);
    assert.deepEqual(info.placement === 'bits' ? [info.first, info.count] : undefined, c.bits);
    assert.equal(info.shift, c.shift);
    assert.equal(info.width, c.width);
    const text = fields.valueText(info, c.start, c.end, bytesOf(c.bytes));
    if (!('value' in c)) assert.equal(text, null);
    else assert.equal(text, expectedText(c.value));
  });
}

test('the packed word is the one PARSE_FIELD_INFO makes', () => {
  // type | placement << 8 | (first & 0xFF) << 16 | (count & 0xFF) << 24
  assert.equal(fields.packField('UI16', 'word', 6, 10), 0x0a060202);
  assert.equal(fields.packField('SB', 'bits', -3, 11), 0x0bfd0108);
  assert.equal(fields.packField('STRING', 'bytes'), 25);
  assert.throws(() => fields.packField('UI64', 'bytes'));
});

test('the bits a field covers, from the start byte\'s top bit', () => {
  const bits = (reserved) => fields.bitsOf(fields.fieldInfo(reserved));
  assert.deepEqual(bits(fields.packField('SB', 'bits', -2, 4)), [-2, -1, 0, 1]);
  // The tag header's code: bits 6..15 of the little-endian word are the top two bits
  // of byte 0 and all of byte 1.
  assert.deepEqual(bits(fields.packField('UI16', 'word', 6, 10)).sort((a, b) => a - b),
    [0, 1, 8, 9, 10, 11, 12, 13, 14, 15]);
  assert.deepEqual(bits(fields.packField('UI16', 'word', 0, 6)).sort((a, b) => a - b), [2, 3, 4, 5, 6, 7]);
  assert.equal(bits(fields.packField('UI16', 'bytes')), null);
});
