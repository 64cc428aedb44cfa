// libFuzzer entry point: any bytes as a SWF file, walked and with every tag opened,
// the tree read back and checked, the engine released.
#include <cstddef>
#include <cstdint>

#include "checked_engine.h"
#include "fuzz_checks.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    holdPlugins();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    testing_support::CheckedEngine engine(testing_support::Bytes(data, data + size));
    engine.parseFile();
    engine.openEverything();
    engine.checkTree();
    engine.release();
    stopOnProblems(engine);
    return 0;
}
