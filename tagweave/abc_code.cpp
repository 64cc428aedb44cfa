// The code array of a method body: one item per instruction, labelled with its name
// and what its operands name; an instruction with operands is a group of its opcode
// byte and one item per operand. The stream has no markers, so after an opcode that
// is not in the table the rest of the code is one item.
#include <array>

#include "abc_reader.h"

namespace tagweave {
namespace abc {
namespace {

// What an operand is: its encoding, its label, the table its value indexes, and how
// the instruction's label shows it.
enum class Operand : uint8_t {
    None,
    Multiname,
    ArgCount,
    String,
    Int,
    Uint,
    Double,
    Namespace,
    Method,
    Class,
    Exception,
    Register,
    Slot,
    DispId,
    Line,
    Value,      // a u30 pushed as it is
    PushedByte, // a byte pushed sign-extended
    ScopeIndex,
    DebugType,
    DebugRegister,
    Extra,
    Offset,      // an s24 branch offset from the end of the instruction
    CaseOffsets, // lookupswitch's case count, then one s24 offset per case and one more
};

enum class Encoding : uint8_t { U30, Byte, SignedByte, S24 };

enum class Shown : uint8_t {
    Entry,    // the table's entry, or the index
    Count,    // in parentheses
    Number,   // as a number
    Signed,   // as a signed number
    Hidden,   // not in the instruction's label
};

// A name of at most 15 characters in 16 bytes, zeros after it: a label takes it in one
// copy of fixed size (Text::putPadded). A longer one does not compile in the tables.
struct ShortName {
    char text[16];
    uint8_t length;
    constexpr ShortName(const char* name) : text{}, length(0) {
        while (name[length]) {
            text[length] = name[length];
            ++length;
        }
    }
};

struct OperandKind {
    ShortName label;
    Encoding encoding;
    Pool pool;
    Shown shown;
};

// In Operand order.
constexpr OperandKind kOperandKinds[] = {
    {"", Encoding::U30, Pool::None, Shown::Hidden},
    {"Multiname", Encoding::U30, Pool::Multiname, Shown::Entry},
    {"ArgCount", Encoding::U30, Pool::None, Shown::Count},
    {"String", Encoding::U30, Pool::String, Shown::Entry},
    {"Int", Encoding::U30, Pool::Int, Shown::Entry},
    {"Uint", Encoding::U30, Pool::Uint, Shown::Entry},
    {"Double", Encoding::U30, Pool::Double, Shown::Entry},
    {"Namespace", Encoding::U30, Pool::Namespace, Shown::Entry},
    {"Method", Encoding::U30, Pool::Method, Shown::Entry},
    {"Class", Encoding::U30, Pool::Class, Shown::Entry},
    {"Exception", Encoding::U30, Pool::Exception, Shown::Entry},
    {"Register", Encoding::U30, Pool::None, Shown::Number},
    {"Slot", Encoding::U30, Pool::None, Shown::Number},
    {"DispId", Encoding::U30, Pool::None, Shown::Number},
    {"Line", Encoding::U30, Pool::None, Shown::Number},
    {"Value", Encoding::U30, Pool::None, Shown::Number},
    {"Value", Encoding::SignedByte, Pool::None, Shown::Signed},
    {"ScopeIndex", Encoding::Byte, Pool::None, Shown::Number},
    {"DebugType", Encoding::Byte, Pool::None, Shown::Hidden},
    {"Register", Encoding::Byte, Pool::None, Shown::Hidden},
    {"Extra", Encoding::U30, Pool::None, Shown::Hidden},
    {"Offset", Encoding::S24, Pool::None, Shown::Signed},
    {"CaseCount", Encoding::U30, Pool::None, Shown::Count},
};

const OperandKind& kindOf(Operand operand) { return kOperandKinds[static_cast<size_t>(operand)]; }

struct Opcode {
    uint8_t code;
    ShortName name;
    std::array<Operand, 4> operands;
};

using O = Operand;

constexpr Opcode kOpcodes[] = {
    {0x01, "bkpt", {}},
    {0x02, "nop", {}},
    {0x03, "throw", {}},
    {0x04, "getsuper", {O::Multiname}},
    {0x05, "setsuper", {O::Multiname}},
    {0x06, "dxns", {O::String}},
    {0x07, "dxnslate", {}},
    {0x08, "kill", {O::Register}},
    {0x09, "label", {}},
    {0x0C, "ifnlt", {O::Offset}},
    {0x0D, "ifnle", {O::Offset}},
    {0x0E, "ifngt", {O::Offset}},
    {0x0F, "ifnge", {O::Offset}},
    {0x10, "jump", {O::Offset}},
    {0x11, "iftrue", {O::Offset}},
    {0x12, "iffalse", {O::Offset}},
    {0x13, "ifeq", {O::Offset}},
    {0x14, "ifne", {O::Offset}},
    {0x15, "iflt", {O::Offset}},
    {0x16, "ifle", {O::Offset}},
    {0x17, "ifgt", {O::Offset}},
    {0x18, "ifge", {O::Offset}},
    {0x19, "ifstricteq", {O::Offset}},
    {0x1A, "ifstrictne", {O::Offset}},
    {0x1B, "lookupswitch", {O::Offset, O::CaseOffsets}},
    {0x1C, "pushwith", {}},
    {0x1D, "popscope", {}},
    {0x1E, "nextname", {}},
    {0x1F, "hasnext", {}},
    {0x20, "pushnull", {}},
    {0x21, "pushundefined", {}},
    {0x23, "nextvalue", {}},
    {0x24, "pushbyte", {O::PushedByte}},
    {0x25, "pushshort", {O::Value}},
    {0x26, "pushtrue", {}},
    {0x27, "pushfalse", {}},
    {0x28, "pushnan", {}},
    {0x29, "pop", {}},
    {0x2A, "dup", {}},
    {0x2B, "swap", {}},
    {0x2C, "pushstring", {O::String}},
    {0x2D, "pushint", {O::Int}},
    {0x2E, "pushuint", {O::Uint}},
    {0x2F, "pushdouble", {O::Double}},
    {0x30, "pushscope", {}},
    {0x31, "pushnamespace", {O::Namespace}},
    {0x32, "hasnext2", {O::Register, O::Register}},
    // The domain memory instructions of Alchemy.
    {0x35, "li8", {}},
    {0x36, "li16", {}},
    {0x37, "li32", {}},
    {0x38, "lf32", {}},
    {0x39, "lf64", {}},
    {0x3A, "si8", {}},
    {0x3B, "si16", {}},
    {0x3C, "si32", {}},
    {0x3D, "sf32", {}},
    {0x3E, "sf64", {}},
    {0x40, "newfunction", {O::Method}},
    {0x41, "call", {O::ArgCount}},
    {0x42, "construct", {O::ArgCount}},
    {0x43, "callmethod", {O::DispId, O::ArgCount}},
    {0x44, "callstatic", {O::Method, O::ArgCount}},
    {0x45, "callsuper", {O::Multiname, O::ArgCount}},
    {0x46, "callproperty", {O::Multiname, O::ArgCount}},
    {0x47, "returnvoid", {}},
    {0x48, "returnvalue", {}},
    {0x49, "constructsuper", {O::ArgCount}},
    {0x4A, "constructprop", {O::Multiname, O::ArgCount}},
    {0x4C, "callproplex", {O::Multiname, O::ArgCount}},
    {0x4E, "callsupervoid", {O::Multiname, O::ArgCount}},
    {0x4F, "callpropvoid", {O::Multiname, O::ArgCount}},
    {0x50, "sxi1", {}},
    {0x51, "sxi8", {}},
    {0x52, "sxi16", {}},
    {0x53, "applytype", {O::ArgCount}},
    {0x55, "newobject", {O::ArgCount}},
    {0x56, "newarray", {O::ArgCount}},
    {0x57, "newactivation", {}},
    {0x58, "newclass", {O::Class}},
    {0x59, "getdescendants", {O::Multiname}},
    {0x5A, "newcatch", {O::Exception}},
    {0x5D, "findpropstrict", {O::Multiname}},
    {0x5E, "findproperty", {O::Multiname}},
    {0x5F, "finddef", {O::Multiname}},
    {0x60, "getlex", {O::Multiname}},
    {0x61, "setproperty", {O::Multiname}},
    {0x62, "getlocal", {O::Register}},
    {0x63, "setlocal", {O::Register}},
    {0x64, "getglobalscope", {}},
    {0x65, "getscopeobject", {O::ScopeIndex}},
    {0x66, "getproperty", {O::Multiname}},
    {0x67, "getouterscope", {O::ScopeIndex}},
    {0x68, "initproperty", {O::Multiname}},
    {0x6A, "deleteproperty", {O::Multiname}},
    {0x6C, "getslot", {O::Slot}},
    {0x6D, "setslot", {O::Slot}},
    {0x6E, "getglobalslot", {O::Slot}},
    {0x6F, "setglobalslot", {O::Slot}},
    {0x70, "convert_s", {}},
    {0x71, "esc_xelem", {}},
    {0x72, "esc_xattr", {}},
    {0x73, "convert_i", {}},
    {0x74, "convert_u", {}},
    {0x75, "convert_d", {}},
    {0x76, "convert_b", {}},
    {0x77, "convert_o", {}},
    {0x78, "checkfilter", {}},
    {0x80, "coerce", {O::Multiname}},
    {0x81, "coerce_b", {}},
    {0x82, "coerce_a", {}},
    {0x83, "coerce_i", {}},
    {0x84, "coerce_d", {}},
    {0x85, "coerce_s", {}},
    {0x86, "astype", {O::Multiname}},
    {0x87, "astypelate", {}},
    {0x88, "coerce_u", {}},
    {0x89, "coerce_o", {}},
    {0x90, "negate", {}},
    {0x91, "increment", {}},
    {0x92, "inclocal", {O::Register}},
    {0x93, "decrement", {}},
    {0x94, "declocal", {O::Register}},
    {0x95, "typeof", {}},
    {0x96, "not", {}},
    {0x97, "bitnot", {}},
    {0xA0, "add", {}},
    {0xA1, "subtract", {}},
    {0xA2, "multiply", {}},
    {0xA3, "divide", {}},
    {0xA4, "modulo", {}},
    {0xA5, "lshift", {}},
    {0xA6, "rshift", {}},
    {0xA7, "urshift", {}},
    {0xA8, "bitand", {}},
    {0xA9, "bitor", {}},
    {0xAA, "bitxor", {}},
    {0xAB, "equals", {}},
    {0xAC, "strictequals", {}},
    {0xAD, "lessthan", {}},
    {0xAE, "lessequals", {}},
    {0xAF, "greaterthan", {}},
    {0xB0, "greaterequals", {}},
    {0xB1, "instanceof", {}},
    {0xB2, "istype", {O::Multiname}},
    {0xB3, "istypelate", {}},
    {0xB4, "in", {}},
    {0xC0, "increment_i", {}},
    {0xC1, "decrement_i", {}},
    {0xC2, "inclocal_i", {O::Register}},
    {0xC3, "declocal_i", {O::Register}},
    {0xC4, "negate_i", {}},
    {0xC5, "add_i", {}},
    {0xC6, "subtract_i", {}},
    {0xC7, "multiply_i", {}},
    {0xD0, "getlocal_0", {}},
    {0xD1, "getlocal_1", {}},
    {0xD2, "getlocal_2", {}},
    {0xD3, "getlocal_3", {}},
    {0xD4, "setlocal_0", {}},
    {0xD5, "setlocal_1", {}},
    {0xD6, "setlocal_2", {}},
    {0xD7, "setlocal_3", {}},
    {0xEF, "debug", {O::DebugType, O::String, O::DebugRegister, O::Extra}},
    {0xF0, "debugline", {O::Line}},
    {0xF1, "debugfile", {O::String}},
    {0xF2, "bkptline", {O::Line}},
    {0xF3, "timestamp", {}},
};

// The table's row of every byte value, built once; null for bytes that are no opcode.
const std::array<const Opcode*, 256>& opcodeIndex() {
    static const std::array<const Opcode*, 256> index = [] {
        std::array<const Opcode*, 256> rows{};
        for (const Opcode& row : kOpcodes) rows[row.code] = &row;
        return rows;
    }();
    return index;
}

// An operand read ahead of its item: the instruction's label is written first.
struct OperandValue {
    uint32_t value;
    uint32_t size;
    bool complete; // false when the code ends inside it
};

OperandValue peekOperand(const AbcFields& code, uint32_t at, Encoding encoding) {
    const ByteReader& bytes = code.bytes();
    auto fixed = [&](uint32_t value, uint32_t size) {
        return OperandValue{value, size, uint64_t{at} + size <= code.end()};
    };
    switch (encoding) {
    case Encoding::Byte: return fixed(bytes.u8(at), 1);
    case Encoding::SignedByte: return fixed(static_cast<uint32_t>(static_cast<int8_t>(bytes.u8(at))), 1);
    case Encoding::S24: {
        uint32_t bits = bytes.u8(at) | bytes.u8(uint64_t{at} + 1) << 8 | uint32_t{bytes.u8(uint64_t{at} + 2)} << 16;
        return fixed((bits ^ 0x800000u) - 0x800000u, 3); // sign-extended from 24 bits
    }
    default: {
        VarInt number = readVarInt(bytes, at, code.end());
        return {number.value, number.size ? number.size : 1, number.complete};
    }
    }
}

uint32_t typeOf(Encoding encoding) {
    switch (encoding) {
    case Encoding::Byte: return PARSE_FIELD_UI8;
    case Encoding::SignedByte: return PARSE_FIELD_SI8;
    case Encoding::S24: return PARSE_FIELD_S24;
    default: return PARSE_FIELD_U30;
    }
}

// An operand's entry in its table, written once for the instruction's label and its own.
using OperandText = AbcNames::EntryText;

OperandText operandText(const AbcNames& names, const OperandKind& kind, const OperandValue& operand,
                        char* scratch) {
    if (kind.pool == Pool::None || !operand.complete) return {"", 0, false};
    return names.entryText(kind.pool, operand.value, scratch);
}

// How the instruction's label shows one operand.
void putOperand(Text& label, const OperandKind& kind, uint32_t value, const OperandText& text) {
    switch (kind.shown) {
    case Shown::Entry:
        label.put(" ");
        if (text.resolved)
            label.put(text.chars, text.length);
        else
            label.putNumber(value);
        break;
    case Shown::Count: label.put(" (").putNumber(value).put(")"); break;
    case Shown::Number: label.put(" ").putNumber(value); break;
    case Shown::Signed: label.put(" ").putSigned(static_cast<int32_t>(value)); break;
    case Shown::Hidden: break;
    }
}

// One operand's item: "<label> <index>: <entry>" for an index, "<label> (<value>)"
// for a number.
void readOperand(AbcFields& instruction, const OperandKind& kind, const OperandValue& operand,
                 const OperandText& text) {
    Text label = instruction.label();
    label.putPadded(kind.label.text, kind.label.length);
    if (!operand.complete) {
        label.put(" (cut off)");
    } else if (kind.pool != Pool::None) {
        label.put(" ").putNumber(operand.value);
        if (text.resolved) label.put(": ").put(text.chars, text.length);
    } else {
        label.put(" (");
        if (kind.shown == Shown::Signed)
            label.putSigned(static_cast<int32_t>(operand.value));
        else
            label.putNumber(operand.value);
        label.put(")");
    }
    instruction.field(operand.size, typeOf(kind.encoding), label);
}

// lookupswitch's cases: a count n, then n + 1 offsets, which the code's end bounds.
void readCaseOffsets(AbcFields& instruction) {
    uint32_t cases = instruction.u30("CaseCount");
    for (uint64_t index = 0; index <= cases && instruction.more(); ++index) {
        OperandValue offset = peekOperand(instruction, instruction.offset(), Encoding::S24);
        if (offset.complete)
            instruction.field(3, PARSE_FIELD_S24, "CaseOffset %u (%d)", static_cast<uint32_t>(index),
                              static_cast<int32_t>(offset.value));
        else
            instruction.field(3, PARSE_FIELD_S24, "CaseOffset %u (cut off)", static_cast<uint32_t>(index));
    }
}

void readInstruction(AbcFields& code, const AbcNames& names, const Opcode& row) {
    // The operands are read ahead for the label, then read again for their items.
    Text label = code.label();
    label.putPadded(row.name.text, row.name.length);
    uint32_t at = code.offset() + 1;
    OperandValue values[4] = {};
    OperandText texts[4] = {};
    char scratch[4][PARSE_ITEM_NAME_SIZE]; // for entries of tables not yet complete
    bool complete = true;
    for (size_t index = 0; index < row.operands.size() && row.operands[index] != Operand::None; ++index) {
        const OperandKind& kind = kindOf(row.operands[index]);
        values[index] = peekOperand(code, at, kind.encoding);
        texts[index] = operandText(names, kind, values[index], scratch[index]);
        putOperand(label, kind, values[index].value, texts[index]);
        complete = complete && values[index].complete;
        at += values[index].size;
    }
    if (!complete) {
        label.clear();
        label.putPadded(row.name.text, row.name.length).put(" (cut off)");
    }
    AbcFields instruction = code.group(label);
    Text opcode = instruction.label();
    opcode.put("Opcode (0x").putHex(row.code).put(")");
    instruction.field(1, PARSE_FIELD_UI8, opcode);
    for (size_t index = 0; index < row.operands.size() && row.operands[index] != Operand::None; ++index) {
        if (!instruction.more()) break;
        if (row.operands[index] == Operand::CaseOffsets)
            readCaseOffsets(instruction);
        else
            readOperand(instruction, kindOf(row.operands[index]), values[index], texts[index]);
    }
    code.close(instruction);
}

} // namespace

void readCode(AbcFields& code, const AbcNames& names) {
    while (code.more()) {
        uint8_t opcode = code.peekByte();
        const Opcode* row = opcodeIndex()[opcode];
        if (!row) {
            code.field(1, PARSE_FIELD_UI8, "Unknown opcode (0x%02X)", opcode);
            code.rest("Code after an unknown opcode");
            return;
        }
        if (row->operands[0] == Operand::None) {
            Text label = code.label();
            label.putPadded(row->name.text, row->name.length);
            code.field(1, PARSE_FIELD_UI8, label);
        } else {
            readInstruction(code, names, *row);
        }
    }
}

} // namespace abc
} // namespace tagweave
