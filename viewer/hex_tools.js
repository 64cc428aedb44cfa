// The hex view's tools that need nothing of the page: byte patterns and their search,
// what the bytes at the cursor read as, a byte range copied as hex or text, and the
// fields that share a byte. A browser script (the global QuillonHexTools) and a Node
// module.
'use strict';
(function (root, factory) {
  const api = factory();
  if (typeof module === 'object' && module.exports) module.exports = api;
  else root.QuillonHexTools = api;
})(typeof self !== 'undefined' ? self : this, function () {
  const hex = (value, digits) => value.toString(16).toUpperCase().padStart(digits, '0');
  const printable = (b) => b >= 0x20 && b < 0x7f;

  // Two or more hex pairs separated by spaces ("A5 90 3A"): the bytes to search for;
  // anything else searches labels.
  function bytePattern(query) {
    const pairs = query.trim().split(/\s+/);
    if (pairs.length < 2 || !pairs.every((pair) => /^[0-9a-f]{2}$/i.test(pair))) return null;
    return Uint8Array.from(pairs, (pair) => parseInt(pair, 16));
  }

  // Byte search stops after this many places: enough to step through, little memory.
  const SEARCH_LIMIT = 100000;

  // The offsets where the pattern begins, in order; at most `limit` of them.
  function findBytes(bytes, pattern, limit = SEARCH_LIMIT) {
    const found = [];
    const first = pattern[0], last = bytes.length - pattern.length;
    for (let at = bytes.indexOf(first); at >= 0 && at <= last && found.length < limit; at = bytes.indexOf(first, at + 1)) {
      let k = 1;
      while (k < pattern.length && bytes[at + k] === pattern[k]) ++k;
      if (k === pattern.length) found.push(at);
    }
    return Int32Array.from(found);
  }

  // What the bytes at an offset read as, little-endian: [name, text]; "-" where the
  // movie ends first.
  const INSPECTOR = [
    ['u8', 1, (view) => view.getUint8(0)],
    ['s8', 1, (view) => view.getInt8(0)],
    ['u16', 2, (view) => view.getUint16(0, true)],
    ['s16', 2, (view) => view.getInt16(0, true)],
    ['u32', 4, (view) => view.getUint32(0, true)],
    ['s32', 4, (view) => view.getInt32(0, true)],
    ['f32', 4, (view) => view.getFloat32(0, true)],
    ['f64', 8, (view) => view.getFloat64(0, true)],
    ['fixed 8.8', 2, (view) => view.getInt16(0, true) / 256],
    ['fixed 16.16', 4, (view) => view.getInt32(0, true) / 65536],
  ];

  function inspect(bytes, offset) {
    return INSPECTOR.map(([name, size, read]) => {
      if (offset < 0 || offset + size > bytes.length) return [name, '-'];
      return [name, String(read(new DataView(bytes.buffer, bytes.byteOffset + offset, size)))];
    });
  }

  // The bytes of [from..to] as the clipboard gets them: "A5 90 3A", or the text the
  // ASCII column shows, a dot for each byte outside printable ASCII.
  function copyText(bytes, from, to, format) {
    const slice = bytes.subarray(from, to + 1);
    if (format === 'hex') return Array.from(slice, (b) => hex(b, 2)).join(' ');
    return Array.from(slice, (b) => (printable(b) ? String.fromCharCode(b) : '.')).join('');
  }

  return { bytePattern, findBytes, inspect, copyText, hex, printable, SEARCH_LIMIT };
});
