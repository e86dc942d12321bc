// libFuzzer driver for the course content reading.
#include "fuzz/content/FuzzContent.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzContent(data, size);
    return 0;
}
