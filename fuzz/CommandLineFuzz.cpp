// The command line: the input split at NUL bytes into arguments.
#include <string>
#include <vector>

#include "app/CommandLine.h"

// Each NUL ends an argument, so the bytes a, 0, 0, b give hopline, a, an empty argument and b.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> args{"hopline"};
    std::string cur;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            args.push_back(cur);
            cur.clear();
        } else {
            cur += static_cast<char>(data[i]);
        }
    }
    if (!cur.empty()) args.push_back(cur);
    std::vector<char*> argv;
    // Pointers are taken only once args is complete, since a later push_back could move the
    // strings and leave them dangling.
    for (auto& a : args) argv.push_back(a.data());
    hop::Options o;
    std::string error;
    hop::ParseCommandLine(static_cast<int>(argv.size()), argv.data(), o, error);
    return 0;
}
