/*
 * Fuzzer entry point that feeds each input to the configuration harness and always returns 0.
 */
#include "fuzz/Harnesses.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzConfigFiles(data, size);
    return 0;
}
