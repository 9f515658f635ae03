#include <cstdio>
#include <string>

#include "app/App.h"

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
