// libFuzzer entry point: one tag's data handed straight to the decoder that the tag
// table gives its code, so that every decoder is reached without a file around it.
// The first byte chooses the tag code (its low seven bits) and the plug-in (its top
// bit: the complete one when set), the second the file version; the rest is the tag's
// data and runs to the end of the buffer.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "checked_engine.h"
#include "decoders.h"
#include "fuzz_checks.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    holdPlugins();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    uint32_t code = data[0] & 0x7F; // every decoder but DefineBitsPtr's has a code below 128
    const tagloom::Profile& profile = data[0] & 0x80 ? tagweave::completeProfile() : tagloom::exactProfile();
    // The decoders see the version at offset 3 of the file, as in a SWF header.
    testing_support::Bytes buffer{'F', 'W', 'S', data[1], 0, 0, 0, 0};
    buffer.insert(buffer.end(), data + 2, data + size);
    testing_support::CheckedEngine engine(buffer, profile);
    engine.openTag(code, 8, static_cast<uint32_t>(size - 2));
    engine.checkTree();
    engine.release();
    stopOnProblems(engine);
    return 0;
}
