// A template or scene file: read, instantiated into a scene, stepped one frame, removed.
#include "fuzz/FuzzSupport.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Template.h"

// The scene is loaded once and shared by all inputs, so each one has to remove what it
// instantiated.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietStart();
    hop::Engine::LoadScene("scenes/Main");
    hop::Engine::Frame(1.0f / 60);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string file = fuzz::WriteInput(data, size, "T.json");
    hop::Template t;
    std::string error;
    if (!t.LoadFile(file, error)) return 0;
    if (hop::GameObject* g = hop::Instantiate(t)) {
        hop::Engine::Frame(1.0f / 60);
        hop::Destroy(g);
    }
    // Runs after Destroy, and also when Instantiate gave null, so every template that loads ends
    // with a frame.
    hop::Engine::Frame(1.0f / 60);
    return 0;
}
