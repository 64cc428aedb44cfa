// The page's offset rules (viewer/offset_rules.js) against the cases that the host's
// C++ rules run too. No browser: the rules are plain functions.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const path = require('node:path');
const fs = require('node:fs');
const vm = require('node:vm');

const rulesPath = path.join(__dirname, '..', '..', 'viewer', 'offset_rules.js');
const rules = require(rulesPath);
const cases = (name) => JSON.parse(fs.readFileSync(path.join(__dirname, '..', 'cases', name), 'utf8')).cases;

function rowsOf(items) {
  return {
    count: items.length,
    depth: (i) => items[i][0],
    start: (i) => items[i][1],
    end: (i) => items[i][2],
    deferred: (i) => items[i][4],
  };
}

test('the offset syntax', () => {
  for (const c of cases('offsets.json'))
    assert.strictEqual(rules.parseOffset(c.text), c.offset, JSON.stringify(c.text));
});

test('the item at an offset', () => {
  for (const c of cases('item_at.json')) {
    const rows = rowsOf(c.items);
    for (const [offset, label] of c.answers) {
      const index = rules.itemAt(rows, offset);
      assert.strictEqual(index < 0 ? null : c.items[index][3], label, `${c.name}, offset ${offset}`);
    }
  }
});

test('as a plain script it defines the global the page uses', () => {
  const context = {};
  vm.runInNewContext(fs.readFileSync(rulesPath, 'utf8'), context);
  assert.strictEqual(typeof context.QuillonOffsetRules.itemAt, 'function');
  assert.strictEqual(context.QuillonOffsetRules.parseOffset('0x10'), 16);
});
