// The field types of the complete plug-in on every movie of the corpus: every typed
// field's bits lie where its item says, and the values that the host computes from
// type and bits for the header and for every matrix are the ones an independent
// reading of the same bytes finds.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "corpus.h"
#include "decode_tag.h"
#include "decoders.h"
#include "field_value.h"
#include "tree_walk.h"

namespace {

using testing_support::CorpusFile;
using testing_support::RecordingEngine;
using vizmora::ByteView;
using vizmora::FieldInfo;

// MSB-first bits of a byte buffer, written for this test alone.
class Bits {
public:
    Bits(const std::vector<uint8_t>& bytes, uint64_t bit) : bytes_(bytes), bit_(bit) {}
    int64_t take(int count, bool isSigned) {
        uint64_t value = 0;
        for (int k = 0; k < count; ++k, ++bit_) {
            uint64_t byte = bit_ / 8;
            int set = byte < bytes_.size() ? (bytes_[byte] >> (7 - bit_ % 8)) & 1 : 0;
            value = value << 1 | static_cast<uint64_t>(set);
        }
        if (isSigned && count > 0 && (value >> (count - 1)) & 1) return static_cast<int64_t>(value) - (int64_t{1} << count);
        return static_cast<int64_t>(value);
    }

private:
    const std::vector<uint8_t>& bytes_;
    uint64_t bit_;
};

struct Field {
    std::string label;
    ItemHandle item;
};

std::string labelOf(ItemHandle item) { return std::string(item->name, strnlen(item->name, PARSE_ITEM_NAME_SIZE)); }

double valueOf(ItemHandle item, const std::vector<uint8_t>& bytes) {
    std::string text =
        vizmora::fieldValueText(vizmora::fieldInfo(item->reserved), item->start, item->end, {bytes.data(), bytes.size()});
    return std::strtod(text.c_str(), nullptr);
}

// Opens every tag of a movie with the complete plug-in and hands each item to `visit`.
template <class Visit>
void forEveryItem(const CorpusFile& file, Visit visit) {
    RecordingEngine engine(file.bytes);
    testing_support::parseAndOpenEverything(engine, tagweave::completeProfile());
    ItemHandle root = nullptr;
    engine.GetRootItem(&root);
    quillon::walkPreOrder(&engine, root, [&](ItemHandle item, int) {
        visit(engine, item);
        return true;
    });
}

TEST(TypedCorpusTest, EveryTypedFieldsBitsLieInsideItsItem) {
    for (const CorpusFile* file : testing_support::uncompressedCorpusFiles()) {
        forEveryItem(*file, [&](RecordingEngine&, ItemHandle item) {
            FieldInfo field = vizmora::fieldInfo(item->reserved);
            if (!field.typed()) return;
            int64_t bits = (int64_t{item->end} - item->start + 1) * 8;
            SCOPED_TRACE(file->path + ": " + labelOf(item) + " at " + std::to_string(item->start));
            if (field.placement == PARSE_PLACE_BITS) {
                int64_t last = field.first + int64_t{field.count} - 1;
                EXPECT_LT(last, bits);
                // Some fields' items cover only one byte after their first bit: a colour
                // transform's terms the byte of their last bit, a shape record's type
                // bits the byte where the record's header ends. Their bits lie in the
                // bytes before it, ending at most one byte before it.
                bool onLastByte = item->start == item->end && last >= -8;
                EXPECT_TRUE(field.first >= 0 || onLastByte) << "first bit " << field.first;
            } else if (field.placement == PARSE_PLACE_WORD) {
                int64_t wordBits = field.type == PARSE_FIELD_UI8 ? 8 : field.type == PARSE_FIELD_UI32 ? 32 : 16;
                EXPECT_LE(int64_t{field.shift} + field.width, wordBits);
                EXPECT_LE(wordBits, bits);
            }
        });
    }
}

// The header read here: version, length, the frame rectangle bit by bit, the rate as
// 8.8 fixed point and the frame count, against what the host computes from the types.
TEST(TypedCorpusTest, HeaderValuesAreTheFormatsOwn) {
    for (const CorpusFile* file : testing_support::uncompressedCorpusFiles()) {
        const std::vector<uint8_t>& b = file->bytes;
        if (b.size() < 21) continue;
        Bits bits(b, 8 * 8);
        int nbits = static_cast<int>(bits.take(5, false));
        std::vector<double> rectangle;
        for (int k = 0; k < 4; ++k) rectangle.push_back(static_cast<double>(bits.take(nbits, true)));
        uint32_t after = 8 + static_cast<uint32_t>((5 + 4 * nbits + 7) / 8);
        const double expected[] = {static_cast<double>(b[3]),
                                   static_cast<double>(b[4] | b[5] << 8 | b[6] << 16 | uint32_t{b[7]} << 24),
                                   static_cast<double>(nbits),
                                   rectangle[0], rectangle[1], rectangle[2], rectangle[3],
                                   (b[after] | b[after + 1] << 8) / 256.0,
                                   static_cast<double>(b[after + 2] | b[after + 3] << 8)};
        const char* const labels[] = {"Version", "FileLength", "Nbits", "Xmin", "Xmax", "Ymin", "Ymax", "FrameRate",
                                      "FrameCount"};
        std::vector<double> found;
        forEveryItem(*file, [&](RecordingEngine&, ItemHandle item) {
            if (found.size() == 9 || !item->reserved) return;
            std::string label = labelOf(item);
            if (label.rfind(labels[found.size()], 0) == 0) found.push_back(valueOf(item, b));
        });
        ASSERT_EQ(found.size(), 9u) << file->path;
        for (size_t k = 0; k < found.size(); ++k) EXPECT_EQ(found[k], expected[k]) << file->path << ": " << labels[k];
    }
}

// Every MATRIX read here from its group's first byte, against the values of its
// fields: the scale and rotation as 16.16 fixed point, the translation in twips.
TEST(TypedCorpusTest, MatrixValuesAreTheFormatsOwn) {
    size_t matrices = 0;
    for (const CorpusFile* file : testing_support::uncompressedCorpusFiles()) {
        const std::vector<uint8_t>& b = file->bytes;
        forEveryItem(*file, [&](RecordingEngine& engine, ItemHandle item) {
            if (labelOf(item) != "Matrix") return;
            ++matrices;
            Bits bits(b, uint64_t{item->start} * 8);
            std::vector<double> expected;
            for (int pair = 0; pair < 2; ++pair) {
                bool has = bits.take(1, false) != 0;
                expected.push_back(has);
                if (!has) continue;
                int count = static_cast<int>(bits.take(5, false));
                expected.push_back(count);
                expected.push_back(static_cast<double>(bits.take(count, true)) / 65536.0);
                expected.push_back(static_cast<double>(bits.take(count, true)) / 65536.0);
            }
            int translate = static_cast<int>(bits.take(5, false));
            expected.push_back(translate);
            expected.push_back(static_cast<double>(bits.take(translate, true)));
            expected.push_back(static_cast<double>(bits.take(translate, true)));
            std::vector<double> found;
            for (ItemHandle child : engine.childrenOf(item)) found.push_back(valueOf(child, b));
            EXPECT_EQ(found, expected) << file->path << ": matrix at " << item->start;
        });
    }
    EXPECT_GT(matrices, 100u);
}

} // namespace
