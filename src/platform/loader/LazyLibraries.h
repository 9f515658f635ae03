#pragma once

// The libraries only a window, a picture, a font or a web request needs (SDL, SDL_image, SDL_ttf,
// libcurl, and libstb, whose font packing only ImGui's panels use) are not linked into the native
// programs: each of their functions that we call is a small
// trampoline (LazySymbols.S) which, the first time it is called, loads the library and looks the
// function up; later calls jump straight to it. Linked, their dependency trees (X11, Wayland,
// PulseAudio, codecs, TLS: about 90 libraries) would cost every process, headless ones included, tens
// of milliseconds of start-up. The browser build links them statically and has none of this.
//
// The numbers are shared with the assembly trampolines.
#define HOP_LIB_SDL 0
#define HOP_LIB_IMAGE 1
#define HOP_LIB_FONT 2
#define HOP_LIB_CURL 3
#define HOP_LIB_STB 4

#ifdef __cplusplus
#include <string>

namespace hop::LazyLibraries {

enum class Library {
    Sdl = HOP_LIB_SDL,
    Image = HOP_LIB_IMAGE,
    Font = HOP_LIB_FONT,
    Curl = HOP_LIB_CURL,
    Stb = HOP_LIB_STB
};

// True where the trampolines are in use (native x86-64 builds); elsewhere the libraries are linked.
bool Lazy();
// Loads the library now; false with why when it cannot be loaded (where it is linked, always true).
// The first call of one of its functions loads it anyway, and ends the process with a message when it
// cannot: callers that can go on without it ask here first.
bool Load(Library library, std::string& error);
// Whether it has been loaded in this process (where it is linked, always true).
bool Loaded(Library library);
// Looks up every function of the list without calling any: false with the first that is missing.
bool ResolveAll(std::string& error);

}  // namespace hop::LazyLibraries
#endif
