# The browser build (emcmake): the libraries come from the prefix scripts/build-web fills from
# Debian's source packages; the targets carry the names the native build gives them.
set(HOPLINE_WEB_PREFIX "$ENV{HOME}/.cache/hopline-web-prefix" CACHE PATH "Libraries built for the browser")
set(P ${HOPLINE_WEB_PREFIX})
set(WEB_FLAGS -fexceptions)
# Its libc++ 13 has coroutines only as std::experimental (src/platform/engine/Coroutine.h).
add_compile_options(${WEB_FLAGS} -Wno-deprecated-experimental-coroutine)
add_link_options(${WEB_FLAGS})

add_library(PkgConfig::SDL2 INTERFACE IMPORTED)
# Static SDL2_image and SDL2_ttf install no .pc files; the order is the link order.
target_link_libraries(PkgConfig::SDL2 INTERFACE ${P}/lib/libSDL2_image.a ${P}/lib/libSDL2_ttf.a
    ${P}/lib/libfreetype.a ${P}/lib/libSDL2.a)
target_include_directories(PkgConfig::SDL2 INTERFACE ${P}/include ${P}/include/SDL2)
add_library(PkgConfig::BULLET INTERFACE IMPORTED)
target_link_libraries(PkgConfig::BULLET INTERFACE ${P}/lib/libBulletDynamics.a ${P}/lib/libBulletCollision.a
    ${P}/lib/libLinearMath.a)
target_include_directories(PkgConfig::BULLET INTERFACE ${P}/include/bullet)
# No libcurl in the browser: WebRequest.cpp has a browser branch (docs/web.md).
add_library(PkgConfig::CURL INTERFACE IMPORTED)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json INTERFACE ${P}/include)
# The mixer is reached through dlopen, which the browser build does not have: only its header (the
# host's), so the audio service runs without output as it does where the library is missing.
file(COPY /usr/include/SDL2/SDL_mixer.h DESTINATION ${CMAKE_BINARY_DIR}/mixer/SDL2)
set(SDL2_MIXER_INCLUDE_DIRS ${CMAKE_BINARY_DIR}/mixer)

# Dear ImGui from its source package: the core, the SDL2 platform and the SDL_Renderer backends.
set(IMGUI ${P}/src/imgui)
add_library(imgui_sdlrenderer STATIC ${IMGUI}/imgui.cpp ${IMGUI}/imgui_draw.cpp ${IMGUI}/imgui_tables.cpp
    ${IMGUI}/imgui_widgets.cpp ${IMGUI}/imgui_demo.cpp ${IMGUI}/backends/imgui_impl_sdl.cpp
    ${IMGUI}/backends/imgui_impl_sdlrenderer.cpp)
target_include_directories(imgui_sdlrenderer SYSTEM PUBLIC ${IMGUI} ${IMGUI}/backends)
target_link_libraries(imgui_sdlrenderer PUBLIC PkgConfig::SDL2)
target_compile_options(imgui_sdlrenderer PRIVATE -w)
