// What a typed item holds: its type and bit placement, read from the item's reserved
// word as contract/field_type.h packs it, and its value computed from the movie's
// bytes. host/field_value.cpp is the same rule for the host; both run
// tests/cases/field_values.json and give the same text for every case.
// A browser script (the global QuillonFieldValue) and a Node module.
'use strict';
(function (root, factory) {
  const api = factory();
  if (typeof module === 'object' && module.exports) module.exports = api;
  else root.QuillonFieldValue = api;
})(typeof self !== 'undefined' ? self : this, function () {
  const PLACE_BYTES = 0, PLACE_BITS = 1, PLACE_WORD = 2;
  const PLACEMENT_NAMES = ['bytes', 'bits', 'word'];
  const BYTES_TYPE = 26;

  // How a type's value comes from its bits: [name, bytes of the whole-bytes field and
  // of the word that holds a part (0: the item's range), kind]; in ParseFieldType order.
  const TYPES = [
    ['', 0, 'bytes'],
    ['UI8', 1, 'unsigned'], ['UI16', 2, 'unsigned'], ['UI32', 4, 'unsigned'],
    ['SI8', 1, 'signed'], ['SI16', 2, 'signed'], ['SI32', 4, 'signed'],
    ['UB', 4, 'unsigned'], ['SB', 4, 'signed'], ['FB', 4, 'fixed16'],
    ['FIXED8', 2, 'fixed8'], ['UFIXED8', 2, 'unsignedFixed8'], ['FIXED', 4, 'fixed16'],
    ['FLOAT16', 2, 'half'], ['FLOAT', 4, 'single'], ['DOUBLE', 8, 'double'], ['DOUBLE_SWAPPED', 8, 'swappedDouble'],
    ['EncodedU32', 0, 'varUnsigned'], ['u30', 0, 'varUnsigned'], ['u32', 0, 'varUnsigned'], ['s32', 0, 'varSigned'],
    ['s24', 3, 'signed'],
    ['RGB', 3, 'colour'], ['RGBA', 4, 'colour'], ['ARGB', 4, 'argbColour'],
    ['STRING', 0, 'text'], ['BYTES', 0, 'bytes'],
  ];
  const LONGEST_VARINT = 5;

  // The reserved word taken apart; null when it names no type the contract knows.
  function fieldInfo(reserved) {
    const type = reserved & 0xff, placement = (reserved >>> 8) & 3;
    if (type === 0 || type >= TYPES.length || placement >= PLACEMENT_NAMES.length) return null;
    const info = { type, typeName: TYPES[type][0], placement: PLACEMENT_NAMES[placement] };
    if (placement === PLACE_BITS) {
      info.first = ((reserved >>> 16) & 0xff) << 24 >> 24;
      info.count = reserved >>> 24;
    } else if (placement === PLACE_WORD) {
      info.shift = (reserved >>> 16) & 0xff;
      info.width = reserved >>> 24;
    }
    return info;
  }

  // The word a type, a placement name and two numbers make (PARSE_FIELD_INFO).
  function packField(typeName, placementName, first = 0, count = 0) {
    const type = TYPES.findIndex((row, k) => k > 0 && row[0] === typeName);
    const placement = PLACEMENT_NAMES.indexOf(placementName);
    if (type < 0 || placement < 0) throw new Error('no field ' + typeName + ' ' + placementName);
    return (type | placement << 8 | (first & 0xff) << 16 | (count & 0xff) << 24) >>> 0;
  }

  const hasValue = (info) => info !== null && info.type !== BYTES_TYPE;

  const byteAt = (bytes, offset) => (offset < bytes.length ? bytes[offset] : 0);
  const lowBits = (value, width) => (width >= 64 ? BigInt.asUintN(64, value) : value & ((1n << BigInt(width)) - 1n));

  function littleEndian(bytes, start, size) {
    let value = 0n;
    for (let k = size - 1; k >= 0; --k) value = value << 8n | BigInt(byteAt(bytes, start + k));
    return value;
  }

  function bigEndian(bytes, start, size) {
    let value = 0n;
    for (let k = 0; k < size; ++k) value = value << 8n | BigInt(byteAt(bytes, start + k));
    return value;
  }

  function signExtended(raw) {
    if (raw.width === 0) return 0n;
    return BigInt.asIntN(Math.min(raw.width, 64), raw.bits);
  }

  // Seven bits a byte, low group first, at most five bytes. The unsigned types keep 32
  // bits; s32 is sign-extended from the bits of fewer than five bytes, and five bytes
  // give the low 32 bits as a signed number.
  function varint(bytes, start, isSigned) {
    let value = 0n, groups = 0;
    for (let byte = 0x80; groups < LONGEST_VARINT && byte & 0x80; ++groups) {
      byte = byteAt(bytes, start + groups);
      value |= BigInt(byte & 0x7f) << BigInt(7 * groups);
    }
    if (isSigned && groups < LONGEST_VARINT) return { bits: value, width: 7 * groups };
    return { bits: lowBits(value, 32), width: 32 };
  }

  // The field is the item's bytes: little-endian, colours in the bytes' order.
  function wholeBytes(info, [, size, kind], start, bytes) {
    if (size === 0) return varint(bytes, start, kind === 'varSigned');
    const inOrder = kind === 'colour' || kind === 'argbColour';
    return { bits: inOrder ? bigEndian(bytes, start, size) : littleEndian(bytes, start, size), width: 8 * size };
  }

  // `count` bits of the MSB-first stream from the start byte, `first` bits in; bits
  // before the buffer's first byte read as 0.
  function bitRun(info, row, start, bytes) {
    let bit = start * 8 + info.first, value = 0n;
    for (let k = 0; k < info.count; ++k, ++bit) {
      const set = bit < 0 ? 0 : (byteAt(bytes, Math.floor(bit / 8)) >> (7 - (bit % 8))) & 1;
      value = value << 1n | BigInt(set);
    }
    return { bits: lowBits(value, 64), width: Math.min(info.count, 64) };
  }

  // `width` bits at `shift` of the little-endian word, as wide as the type, at the start.
  function wordPart(info, [, size], start, bytes) {
    const word = littleEndian(bytes, start, size || 4);
    const width = Math.min(info.width, 64);
    return { bits: info.shift >= 64 ? 0n : lowBits(word >> BigInt(info.shift), width), width };
  }

  const PLACEMENTS = { bytes: wholeBytes, bits: bitRun, word: wordPart };

  const view = new DataView(new ArrayBuffer(8));

  function halfFloat(bits) {
    const sign = bits & 0x8000 ? -1 : 1, exponent = (bits >> 10) & 0x1f, fraction = bits & 0x3ff;
    if (exponent === 0) return sign * fraction * 2 ** -24;
    if (exponent === 0x1f) return fraction ? NaN : sign * Infinity;
    return sign * (fraction | 0x400) * 2 ** (exponent - 25);
  }

  function singleFloat(bits) {
    view.setUint32(0, Number(bits & 0xffffffffn));
    return view.getFloat32(0);
  }

  function doubleFloat(bits) {
    view.setBigUint64(0, BigInt.asUintN(64, bits));
    return view.getFloat64(0);
  }

  const NUMBERS = {
    unsigned: (raw) => Number(raw.bits),
    varUnsigned: (raw) => Number(raw.bits),
    signed: (raw) => Number(signExtended(raw)),
    varSigned: (raw) => Number(signExtended(raw)),
    fixed8: (raw) => Number(signExtended(raw)) / 256,
    unsignedFixed8: (raw) => Number(raw.bits) / 256,
    fixed16: (raw) => Number(signExtended(raw)) / 65536,
    half: (raw) => halfFloat(Number(raw.bits & 0xffffn)),
    single: (raw) => singleFloat(raw.bits),
    double: (raw) => doubleFloat(raw.bits),
    swappedDouble: (raw) => doubleFloat(BigInt.asUintN(64, raw.bits << 32n) | raw.bits >> 32n),
  };

  // A JSON string with every character outside printable ASCII as \uXXXX, so that
  // the text is the host's letter for letter.
  function asciiJson(text) {
    let out = '"';
    for (let k = 0; k < text.length; ++k) {
      const unit = text.charCodeAt(k);
      if (unit >= 0x20 && unit < 0x7f) out += unit === 0x22 || unit === 0x5c ? '\\' + text[k] : text[k];
      else out += '\\u' + unit.toString(16).padStart(4, '0');
    }
    return out + '"';
  }

  function colourText(kind, size, raw) {
    let rgba = raw.bits;
    if (kind === 'argbColour') rgba = (raw.bits & 0xffffffn) << 8n | (raw.bits >> 24n) & 0xffn;
    return '"#' + rgba.toString(16).toUpperCase().padStart(2 * size, '0') + '"';
  }

  // The bytes from the start up to the first zero or the item's end, as UTF-8; a byte
  // past the buffer reads as 0 and so ends the text.
  const utf8 = typeof TextDecoder === 'function' ? new TextDecoder('utf-8', { ignoreBOM: true }) : null;
  function textOf(bytes, start, end) {
    let stop = start;
    while (stop <= end && byteAt(bytes, stop) !== 0) ++stop;
    return utf8.decode(bytes.subarray(start, stop));
  }

  function numberText(value) {
    return Number.isFinite(value) ? String(value) : '"' + String(value) + '"';
  }

  // The value of a field over [start..end] as JSON text, or null for a field without one.
  function valueText(info, start, end, bytes) {
    if (!hasValue(info)) return null;
    const row = TYPES[info.type], kind = row[2];
    if (kind === 'text') return asciiJson(textOf(bytes, start, end));
    const raw = PLACEMENTS[info.placement](info, row, start, bytes);
    if (kind === 'colour' || kind === 'argbColour') return colourText(kind, row[1], raw);
    return numberText(NUMBERS[kind](raw));
  }

  // The value as the page shows it: the JSON text, strings unquoted.
  function valueShown(info, start, end, bytes) {
    const text = valueText(info, start, end, bytes);
    return text === null ? null : text[0] === '"' ? JSON.parse(text) : text;
  }

  // "bits 2..15" (counted from the start byte's top bit), "word bits 0..5", or ''.
  function placementText(info) {
    if (info.placement === 'bits') return 'bits ' + info.first + '..' + (info.first + info.count - 1);
    if (info.placement === 'word') return 'word bits ' + info.shift + '..' + (info.shift + info.width - 1);
    return '';
  }

  // The bits a field covers, numbered from the start byte's top bit (negative ones lie
  // in the bytes before it), or null when the field is whole bytes.
  function bitsOf(info) {
    if (!info || info.placement === 'bytes') return null;
    const bits = [];
    if (info.placement === 'bits') {
      for (let k = 0; k < info.count; ++k) bits.push(info.first + k);
      return bits;
    }
    // A part of a little-endian word: bit b of the word is bit 7 - b % 8 of byte b / 8.
    const size = TYPES[info.type][1] || 4;
    for (let b = info.shift; b < Math.min(info.shift + info.width, 8 * size); ++b) bits.push(8 * (b >> 3) + 7 - (b & 7));
    return bits;
  }

  return { fieldInfo, packField, hasValue, valueText, valueShown, placementText, bitsOf, asciiJson, TYPES };
});
