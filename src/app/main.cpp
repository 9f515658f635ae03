#include <cstdio>
#include <string>

#include "app/App.h"
#include "platform/engine/HeapRoom.h"

// Before every other constructor, so that the static tables and the start scene are built on huge pages.
__attribute__((constructor(101))) static void PrepareHeap() { hop::PrepareHeapRoom(); }

int main(int argc, char** argv) {
    hop::Options options;
    std::string error;
    if (!hop::ParseCommandLine(argc, argv, options, error)) {
        std::fprintf(stderr, "hopline: %s\n%s", error.c_str(), hop::UsageText());
        return 2;
    }
    if (options.help) {
        std::fputs(hop::UsageText(), stdout);
        return 0;
    }
    return hop::RunApp(options, hop::RunEnd::ExitProcess);
}
