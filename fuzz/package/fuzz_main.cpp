// libFuzzer driver for the course package's description file.
#include "fuzz/package/FuzzPackage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzCoursePackage(data, size);
    return 0;
}
