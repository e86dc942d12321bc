// libFuzzer driver for the captions readers.
#include "fuzz/captions/FuzzCaptions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzCaptions(data, size);
    return 0;
}
