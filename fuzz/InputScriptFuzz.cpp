// An --input script: read, then fed frame by frame into the engine's input.
#include "app/InputScript.h"
#include "fuzz/FuzzSupport.h"
#include "platform/engine/Input.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietStart();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string file = fuzz::WriteInput(data, size, "in.json");
    hop::InputScript s;
    std::string error;
    if (!s.Load(file, error)) return 0;
    int64_t last = std::min<int64_t>(s.LastFrame(), 2000);
    for (int64_t f = 1; f <= last; ++f) {
        s.Feed(f);
        hop::Input::ClearEvents();
    }
    return 0;
}
