#pragma once
// An empty scene for the physics benchmarks, in a scratch folder made once per process.

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/Resources.h"
#include "platform/physics/Physics.h"

namespace bench {

inline void FreshScene(float gravity = 9.81f) {
    static std::string dir;
    if (dir.empty()) {
        std::string tmpl = (std::filesystem::temp_directory_path() / "hopline-bench-XXXXXX").string();
        dir = mkdtemp(tmpl.data());
        std::filesystem::create_directories(dir + "/scenes");
        std::ofstream(dir + "/scenes/Empty.json") << R"({"objects": []})";
    }
    hop::Engine::Reset();
    hop::Resources::SetRoot(dir);
    hop::Engine::LoadScene("scenes/Empty");
    hop::Physics::SetGravity({0, -gravity, 0});
}

}  // namespace bench
