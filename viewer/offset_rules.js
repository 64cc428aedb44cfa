// The offset rules that `vizmora` and the page share: the syntax of a byte offset, and
// the item at an offset. host/arguments.cpp and host/item_at.cpp state the same rules
// in C++, and both run the cases of tests/cases/offsets.json and item_at.json.
// A plain script in the page (the global QuillonOffsetRules) and a module under Node.
'use strict';
(function (root) {
  const LARGEST = 0xFFFFFFFF;

  // Decimal (never octal: 0100 is one hundred), hex after 0x, or the 8 hex digits that
  // text output prints followed by h. null for anything else (spaces too: a box that
  // allows them trims them first) and for values beyond 0xFFFFFFFF.
  function parseOffset(text) {
    text = String(text);
    let value;
    if (/^0[xX][0-9a-fA-F]+$/.test(text)) value = parseInt(text.slice(2), 16);
    else if (/^[0-9a-fA-F]{8}[hH]$/.test(text)) value = parseInt(text.slice(0, 8), 16);
    else if (/^[0-9]+$/.test(text)) value = parseInt(text, 10);
    else return null;
    return value <= LARGEST ? value : null;
  }

  // The item at an offset in a tree opened further than the offset needs: `rows` has
  // `count` items in pre-order and depth(i), start(i), end(i), deferred(i), a deferred
  // item holding what opening it added. The engine's FindItemAt answers with the first
  // leaf, in the order items were added, that covers the offset, in a tree where only
  // the deferred items covering it were opened (descending from the root through items
  // that cover it). Items are added by the file walk first, then by each opening in
  // pre-order. Where no leaf covers the offset, the deepest item of that descent, the
  // first in pre-order at its depth. -1 when nothing covers it.
  function itemAt(rows, offset) {
    const reached = [], childrenPresent = [], group = [];
    let best = -1, bestGroup = 0, deepest = -1, deepestDepth = 0;
    for (let i = 0; i < rows.count; ++i) {
      const depth = rows.depth(i);
      if (depth > reached.length) continue; // a row without a parent row belongs to no tree
      reached.length = childrenPresent.length = group.length = depth;
      const hasParent = depth > 0;
      if (hasParent && !childrenPresent[depth - 1]) {
        reached.push(false); childrenPresent.push(false); group.push(0);
        continue;
      }
      const covers = rows.start(i) <= offset && offset <= rows.end(i);
      const isReached = (!hasParent || reached[depth - 1]) && covers;
      const itemGroup = hasParent ? group[depth - 1] : -1;
      const deferred = !!rows.deferred(i);
      const present = !deferred || isReached;
      const hasChildren = i + 1 < rows.count && rows.depth(i + 1) > depth;
      if ((!hasChildren || !present) && covers && (best < 0 || itemGroup < bestGroup)) {
        best = i;
        bestGroup = itemGroup;
      }
      if (isReached && (deepest < 0 || depth > deepestDepth)) {
        deepest = i;
        deepestDepth = depth;
      }
      reached.push(isReached); childrenPresent.push(present); group.push(deferred ? i : itemGroup);
    }
    return best >= 0 ? best : deepest;
  }

  const rules = { parseOffset, itemAt };
  if (typeof module === 'object' && module.exports) module.exports = rules;
  else root.QuillonOffsetRules = rules;
})(typeof globalThis !== 'undefined' ? globalThis : this);
