# Third-party libraries of the web build (Emscripten): SDL2 and Bullet built for the web by
# scripts/web/libraries.sh into LOTWHIRL_WEB_LIBS, WebGL 2 and OpenAL from Emscripten itself, and
# the header-only libraries of the Debian packages. They take the targets' names the desktop build
# uses, so every library links the same way in both builds.
set(LOTWHIRL_WEB_LIBS "" CACHE PATH "Folder holding sdl2-VERSION and bullet-VERSION built for the web")
file(GLOB web_sdl "${LOTWHIRL_WEB_LIBS}/sdl2-*/.done")
file(GLOB web_bullet "${LOTWHIRL_WEB_LIBS}/bullet-*/.done")
if(NOT web_sdl OR NOT web_bullet)
  message(FATAL_ERROR "No SDL2 or Bullet built for the web under '${LOTWHIRL_WEB_LIBS}': run scripts/web.sh build")
endif()
get_filename_component(web_sdl "${web_sdl}" DIRECTORY)
get_filename_component(web_bullet "${web_bullet}" DIRECTORY)

find_package(Threads REQUIRED)

# The compiler sees only its own system headers; the header-only libraries come through a folder
# of links to their Debian installs, so nothing else of /usr/include can slip in.
set(web_headers "${CMAKE_BINARY_DIR}/third-party-headers")
file(MAKE_DIRECTORY "${web_headers}")
foreach(dir nlohmann stb fast_float)
  if(NOT EXISTS "/usr/include/${dir}")
    message(FATAL_ERROR "/usr/include/${dir} is missing: run scripts/web.sh build")
  endif()
  file(CREATE_LINK "/usr/include/${dir}" "${web_headers}/${dir}" SYMBOLIC)
endforeach()
# This compiler's standard library lacks <coroutine> and the floating-point <charconv>
# conversions; engine/platform/web/include completes them.
include_directories(BEFORE SYSTEM "${CMAKE_SOURCE_DIR}/engine/platform/web/include" "${web_headers}")
add_compile_options(-fexceptions -mtail-call -Wno-deprecated-experimental-coroutine)
add_link_options(-fexceptions -mtail-call)

add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
add_library(PkgConfig::BT INTERFACE IMPORTED)
target_include_directories(PkgConfig::BT INTERFACE "${web_bullet}/include")
target_link_libraries(PkgConfig::BT INTERFACE
  "${web_bullet}/lib/libBulletDynamics.a" "${web_bullet}/lib/libBulletCollision.a" "${web_bullet}/lib/libLinearMath.a")
add_library(PkgConfig::SDL2 INTERFACE IMPORTED)
target_include_directories(PkgConfig::SDL2 INTERFACE "${web_sdl}/include/SDL2")
target_link_libraries(PkgConfig::SDL2 INTERFACE "${web_sdl}/lib/libSDL2.a")
add_library(PkgConfig::GLES INTERFACE IMPORTED)
target_link_options(PkgConfig::GLES INTERFACE -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2)
add_library(PkgConfig::OPENAL INTERFACE IMPORTED)
target_link_libraries(PkgConfig::OPENAL INTERFACE openal)

# stb's implementations, compiled here (Debian ships them only for the desktop).
set(STB_INCLUDE_DIR "${web_headers}/stb")
add_library(lotwhirl_web_stb STATIC "${CMAKE_SOURCE_DIR}/engine/platform/web/StbImplementation.c")
target_include_directories(lotwhirl_web_stb PRIVATE "${STB_INCLUDE_DIR}")
set(STB_LIBRARY lotwhirl_web_stb)
