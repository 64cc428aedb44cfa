// Hostile data for the display, control, button and filter decoders of the complete
// plug-in: every decode ends, adds a bounded number of items and stays near its data.
#include <gtest/gtest.h>

#include <random>

#include "weave_cases.h"

using namespace testing_support;
using namespace weave_cases;
namespace tag = tagloom::tag;
namespace later = tagweave::tag;

namespace {

const uint32_t kCodes[] = {tag::FreeCharacter,      tag::PlaceObject,           tag::DefineButton,
                           tag::DefineButtonCxform, tag::Protect,               tag::DefineButton2,
                           tag::SerialNumber,       tag::FrameLabel,            tag::ImportAssets,
                           tag::EnableDebugger,     tag::EnableDebugger2,       later::DebugID,
                           later::ScriptLimits,     later::SetTabIndex,         later::FileAttributes,
                           later::PlaceObject3,     later::ImportAssets2,       later::SymbolClass,
                           later::Metadata,         later::DefineScalingGrid,   later::DefineSceneAndFrameLabelData,
                           later::DefineBinaryData, later::EnableTelemetry,     later::PlaceObject4};

// Data that announces as much as it can: every flag set, counts of 255, filters of
// the largest variable sizes, strings without their zero.
std::vector<Bytes> hostileData() {
    std::vector<Bytes> data{Bytes(1, 0xFF), Bytes(64, 0xFF), Bytes(300, 0xFF), Bytes(64, 0x80), Bytes(64, 0x00)};
    // PlaceObject3 with a filter list of 255 convolutions of 255 x 255 cells.
    Bytes convolutions{0xFF, 0xFF, 0x01, 0x00, 0xFF};
    for (int i = 0; i < 40; ++i) convolutions.insert(convolutions.end(), {0x05, 0xFF, 0xFF});
    data.push_back(convolutions);
    // Gradient filters of 255 colours each.
    Bytes gradients{0x00, 0x01, 0x01, 0x00, 0xFF};
    for (int i = 0; i < 40; ++i) gradients.insert(gradients.end(), {0x04, 0xFF});
    data.push_back(gradients);
    std::mt19937 random(20261213);
    for (int i = 0; i < 40; ++i) {
        Bytes bytes(1 + random() % 200);
        for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(random());
        data.push_back(bytes);
    }
    return data;
}

TEST(DisplayHostile, EveryDecodeEndsWithBoundedItems) {
    for (const Bytes& data : hostileData()) {
        for (uint32_t code : kCodes) {
            for (uint8_t version : {uint8_t{5}, uint8_t{8}, uint8_t{11}}) {
                SCOPED_TRACE("tag " + std::to_string(code) + ", " + std::to_string(data.size()) + " bytes, version " +
                             std::to_string(version));
                Opened opened = openComplete(code, data, version);
                EXPECT_LE(opened.items.size(), tagloom::itemBudget(static_cast<uint32_t>(data.size())));
                // Bit-packed records and fixed fields may read on a few bytes past the
                // data; nothing reaches far beyond it. Clip action records keep the
                // sizes they declare, as action records do, so their ranges may.
                int clipActions = -1; // depth of the clip actions being passed over
                for (const Item& item : opened.items) {
                    EXPECT_GE(item.start, kDataStart) << item;
                    if (clipActions >= 0 && item.depth > clipActions) continue;
                    clipActions = item.name == "Clip Actions" ? item.depth : -1;
                    if (clipActions < 0) {
                        EXPECT_LE(item.end, kDataStart + data.size() + 64) << item;
                    }
                }
            }
        }
    }
}

// An item budget spent in the middle of a filter list stops the decode cleanly.
TEST(DisplayHostile, AFailingEngineStopsTheDecode) {
    Bytes place{0x00, 0x01, 0x01, 0x00, 0x02, /* ColorMatrix */ 0x06};
    place.resize(place.size() + 80, 0x00);
    place.insert(place.end(), {/* Blur */ 0x01});
    place.resize(place.size() + 9, 0x00);
    Opened whole = openComplete(later::PlaceObject3, place);
    for (size_t allowed = 0; allowed < whole.items.size(); allowed += 7) {
        RecordingEngine engine(join({{'F', 'W', 'S', 10, 0, 0, 0}, place}));
        ItemHandle item = engine.addTagData(kDataStart, kDataStart + static_cast<uint32_t>(place.size()) - 1,
                                            later::PlaceObject3);
        engine.failAfter(allowed);
        tagloom::decodeTagData(&engine, item, tagweave::completeProfile());
        EXPECT_LE(engine.tree(item).size(), allowed);
    }
}

} // namespace
