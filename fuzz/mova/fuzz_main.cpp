// libFuzzer driver for the media file reader.
#include "fuzz/mova/FuzzMova.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzMediaFile(data, size);
    return 0;
}
