// libFuzzer entry point: any bytes as a SWF file, walked and with every tag opened,
// the tree read back and checked, the engine released; once by the exact plug-in's
// decoders and once by the complete plug-in's.
#include <cstddef>
#include <cstdint>

#include "checked_engine.h"
#include "decoders.h"
#include "fuzz_checks.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    holdPlugins();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (const tagloom::Profile* profile : {&tagloom::exactProfile(), &tagweave::completeProfile()}) {
        testing_support::CheckedEngine engine(testing_support::Bytes(data, data + size), *profile);
        engine.parseFile();
        engine.openEverything();
        engine.checkTree();
        engine.release();
        stopOnProblems(engine);
    }
    return 0;
}
