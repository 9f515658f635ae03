# Include roots, one per layer (docs/engine.md, "Layers"). The sources stay where they are; each layer
# is compiled against folders in the build tree that link to what it may include and nothing else, so
# an include across a layer does not resolve:
#   include/platform-all/platform  -> src/platform: the platform itself (and the tests and tools)
#   include/platform/platform/...  -> the platform's public headers, one link each (all but
#                                     HOPLINE_PLATFORM_PRIVATE, the headers that expose a library's types)
#   include/game/<folder>          -> src/<folder>, each of HOPLINE_GAME_FOLDERS
#   include/app/<folder>           -> src/<folder>, each of HOPLINE_APP_FOLDERS
#   include/refused/<lib>/...      -> for every header of the libraries beneath the platform, a header
#                                     that stops the compile; the game's targets search it first, so
#                                     `#include <SDL2/SDL.h>` there fails even though /usr/include has it.

# HOPLINE_INCLUDE (the top CMakeLists.txt sets it): ${CMAKE_BINARY_DIR}/include.

function(hop_make_link target link)
    get_filename_component(parent ${link} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${target} ${link} SYMBOLIC)
endfunction()

# Links src/<folder> for each folder under include/<root>/.
function(hop_folder_root root)
    file(REMOVE_RECURSE ${HOPLINE_INCLUDE}/${root})
    foreach(folder ${ARGN})
        hop_make_link(${CMAKE_CURRENT_SOURCE_DIR}/${folder} ${HOPLINE_INCLUDE}/${root}/${folder})
    endforeach()
endfunction()

# The platform's roots: all of it, and its public headers.
function(hop_platform_roots)
    hop_folder_root(platform-all platform)
    file(REMOVE_RECURSE ${HOPLINE_INCLUDE}/platform)
    file(GLOB_RECURSE headers CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
        ${CMAKE_CURRENT_SOURCE_DIR}/platform/*.h)
    foreach(h ${headers})
        if(NOT h IN_LIST HOPLINE_PLATFORM_PRIVATE)
            hop_make_link(${CMAKE_CURRENT_SOURCE_DIR}/${h} ${HOPLINE_INCLUDE}/platform/${h})
        endif()
    endforeach()
endfunction()

# Refusing headers for the libraries named (folders under the compiler's own include directories:
# SDL2, nlohmann, curl, bullet, imgui).
function(hop_refused_root)
    set(root ${HOPLINE_INCLUDE}/refused)
    file(REMOVE_RECURSE ${root})
    file(MAKE_DIRECTORY ${root})
    foreach(dir ${CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES})
        foreach(lib ${ARGN})
            if(IS_DIRECTORY ${dir}/${lib})
                file(GLOB_RECURSE headers RELATIVE ${dir} ${dir}/${lib}/*.h ${dir}/${lib}/*.hpp)
                foreach(h ${headers})
                    file(WRITE ${root}/${h} "#error \"${h}: game code includes platform headers only, never a library beneath the platform (docs/engine.md, Layers)\"\n")
                endforeach()
            endif()
        endforeach()
    endforeach()
endfunction()
