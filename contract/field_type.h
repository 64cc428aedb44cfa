/* What a plug-in may tell hosts about a field through the descriptor's `reserved`
 * word: the field's type and where its bits lie. The engine copies the word and gives
 * it no meaning; a plug-in that says nothing leaves it 0, and a host then shows the
 * item's bytes without a value.
 *
 *   bits  0..7   type, one of ParseFieldType (0: no type)
 *   bits  8..9   placement, one of ParseFieldPlacement
 *   bits 10..15  0
 *   bits 16..23  PARSE_PLACE_BITS: the first bit, a signed byte, counted from the most
 *                significant bit (0) of the item's start byte through the bytes that
 *                follow; PARSE_PLACE_WORD: the shift inside the word
 *   bits 24..31  PARSE_PLACE_BITS: the bit count; PARSE_PLACE_WORD: the width
 *
 * Placements:
 *   PARSE_PLACE_BYTES  the field is the item's bytes, numbers little-endian; a
 *                      variable-length integer or a string spans the item's range
 *   PARSE_PLACE_BITS   the field is `count` bits of the MSB-first bit stream that
 *                      starts at the item's start byte, beginning `first` bits in.
 *                      The first bit may lie before the start byte (a negative
 *                      `first`) where an item covers only the byte of its last bit.
 *   PARSE_PLACE_WORD   the field is `width` bits at `shift` inside the little-endian
 *                      word at the item's start; the word is as wide as the type
 *                      (UI8, UI16 or UI32; SI16 for a signed part), as the tag
 *                      header's code (shift 6, width 10) and short length (shift 0,
 *                      width 6) are.
 *
 * How a host computes the value of each type:
 *   UI8..SI32           the little-endian integer (or the bits or the word's part,
 *                       sign-extended from their width for the signed types)
 *   UB, SB              the bits as an unsigned or a two's complement number
 *   FB                  the bits as a signed 16.16 fixed-point number
 *   FIXED8, UFIXED8     16 bits, signed or unsigned, as 8.8 fixed point
 *   FIXED               32 bits, signed, as 16.16 fixed point
 *   FLOAT16/FLOAT/DOUBLE IEEE 754 binary16, binary32, binary64, little-endian
 *   DOUBLE_SWAPPED      binary64 stored as its high 32-bit word, then its low one,
 *                       each little-endian (the pushed doubles of AVM1)
 *   ENCODEDU32, U30, U32 seven bits a byte, low group first, a set top bit says
 *                       another byte follows; at most five bytes are read
 *   S32                 the same, sign-extended from the bits read
 *   S24                 three bytes, little-endian, signed
 *   RGB, RGBA, ARGB     colours in the bytes' order, shown as "#RRGGBB" or
 *                       "#RRGGBBAA"
 *   STRING              the bytes up to the first zero byte or the item's end, UTF-8
 *   BYTES               no value: the bytes are the field
 */
#ifndef QUILLON_FIELD_TYPE_H
#define QUILLON_FIELD_TYPE_H

#include <stdint.h>

enum ParseFieldType {
    PARSE_FIELD_NONE = 0,
    PARSE_FIELD_UI8 = 1,
    PARSE_FIELD_UI16 = 2,
    PARSE_FIELD_UI32 = 3,
    PARSE_FIELD_SI8 = 4,
    PARSE_FIELD_SI16 = 5,
    PARSE_FIELD_SI32 = 6,
    PARSE_FIELD_UB = 7,
    PARSE_FIELD_SB = 8,
    PARSE_FIELD_FB = 9,
    PARSE_FIELD_FIXED8 = 10,
    PARSE_FIELD_UFIXED8 = 11,
    PARSE_FIELD_FIXED = 12,
    PARSE_FIELD_FLOAT16 = 13,
    PARSE_FIELD_FLOAT = 14,
    PARSE_FIELD_DOUBLE = 15,
    PARSE_FIELD_DOUBLE_SWAPPED = 16,
    PARSE_FIELD_ENCODEDU32 = 17,
    PARSE_FIELD_U30 = 18,
    PARSE_FIELD_U32 = 19,
    PARSE_FIELD_S32 = 20,
    PARSE_FIELD_S24 = 21,
    PARSE_FIELD_RGB = 22,
    PARSE_FIELD_RGBA = 23,
    PARSE_FIELD_ARGB = 24,
    PARSE_FIELD_STRING = 25,
    PARSE_FIELD_BYTES = 26,
    PARSE_FIELD_TYPE_COUNT = 27
};

enum ParseFieldPlacement {
    PARSE_PLACE_BYTES = 0,
    PARSE_PLACE_BITS = 1,
    PARSE_PLACE_WORD = 2
};

/* The names hosts show for the types, in ParseFieldType order. */
#define PARSE_FIELD_TYPE_NAMES                                                                   \
    {"", "UI8", "UI16", "UI32", "SI8", "SI16", "SI32", "UB", "SB", "FB", "FIXED8", "UFIXED8",   \
     "FIXED", "FLOAT16", "FLOAT", "DOUBLE", "DOUBLE_SWAPPED", "EncodedU32", "u30", "u32", "s32", \
     "s24", "RGB", "RGBA", "ARGB", "STRING", "BYTES"}

#define PARSE_FIELD_INFO(type, placement, first, count)                                      \
    ((uint32_t)(type) | (uint32_t)(placement) << 8 | ((uint32_t)(first)&0xFFu) << 16 |       \
     ((uint32_t)(count)&0xFFu) << 24)

/* A whole-bytes field of a type. */
#define PARSE_FIELD_BYTES_OF(type) PARSE_FIELD_INFO(type, PARSE_PLACE_BYTES, 0, 0)
/* `count` bits of the bit stream, `first` bits after the start byte's top bit. */
#define PARSE_FIELD_BITS_OF(type, first, count) PARSE_FIELD_INFO(type, PARSE_PLACE_BITS, first, count)
/* `width` bits at `shift` of the little-endian word at the item's start. */
#define PARSE_FIELD_WORD_OF(type, shift, width) PARSE_FIELD_INFO(type, PARSE_PLACE_WORD, shift, width)

#define PARSE_FIELD_TYPE_OF(info) ((uint32_t)(info)&0xFFu)
#define PARSE_FIELD_PLACEMENT_OF(info) (((uint32_t)(info) >> 8) & 0x3u)
#define PARSE_FIELD_FIRST_OF(info) ((int8_t)(((uint32_t)(info) >> 16) & 0xFFu))
#define PARSE_FIELD_SHIFT_OF(info) (((uint32_t)(info) >> 16) & 0xFFu)
#define PARSE_FIELD_COUNT_OF(info) (((uint32_t)(info) >> 24) & 0xFFu)

#endif
