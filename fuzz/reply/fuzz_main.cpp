// libFuzzer driver for the course service's text answers.
#include "fuzz/reply/FuzzReply.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzServiceReply(data, size);
    return 0;
}
