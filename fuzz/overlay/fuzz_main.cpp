// libFuzzer driver for the course watermark block.
#include "fuzz/overlay/FuzzOverlay.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzOverlay(data, size);
    return 0;
}
