# The web build's libraries (ENCORE_PLATFORM "web"): the compiled ones built for wasm32 from Debian's source
# packages by scripts/web-deps.sh, the header-only ones copied from the installed Debian packages, all in one
# prefix. They are found by the same names and targets as the desktop build's, so the engine's CMake files do not
# care which build they are in.
set(ENCORE_WEB_DEPS_PREFIX "${PROJECT_SOURCE_DIR}/build/web-deps/prefix"
    CACHE PATH "Where scripts/web-deps.sh installed the web build's libraries")
if(NOT EXISTS "${ENCORE_WEB_DEPS_PREFIX}/.encore-deps-2")
  message(FATAL_ERROR "The web build's libraries are not in ${ENCORE_WEB_DEPS_PREFIX}: run scripts/web-deps.sh")
endif()

# Only the prefix: never the machine's own libraries, which are not wasm32.
list(APPEND CMAKE_FIND_ROOT_PATH "${ENCORE_WEB_DEPS_PREFIX}")
list(APPEND CMAKE_PREFIX_PATH "${ENCORE_WEB_DEPS_PREFIX}")
set(ENV{PKG_CONFIG_LIBDIR} "${ENCORE_WEB_DEPS_PREFIX}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

find_package(PkgConfig REQUIRED)
pkg_check_modules(SQLITE3 REQUIRED IMPORTED_TARGET sqlite3)
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
# Static libraries: what the desktop's shared ones bring along by themselves is named here, in link order.
pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng zlib)
pkg_check_modules(VORBISFILE REQUIRED IMPORTED_TARGET vorbisfile vorbis ogg)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2 zlib)

# The header-only libraries, under the names their Debian CMake files give them.
set(encore_web_include "${ENCORE_WEB_DEPS_PREFIX}/include")
function(encore_web_header_library name)
  cmake_parse_arguments(ARG "" "" "DEFINITIONS;LINKS" ${ARGN})
  add_library(${name} INTERFACE IMPORTED)
  set_target_properties(${name} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${encore_web_include}"
                                           INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${encore_web_include}")
  if(ARG_DEFINITIONS)
    set_property(TARGET ${name} PROPERTY INTERFACE_COMPILE_DEFINITIONS ${ARG_DEFINITIONS})
  endif()
  if(ARG_LINKS)
    set_property(TARGET ${name} PROPERTY INTERFACE_LINK_LIBRARIES ${ARG_LINKS})
  endif()
endfunction()

encore_web_header_library(fmt::fmt DEFINITIONS FMT_HEADER_ONLY=1)
encore_web_header_library(spdlog::spdlog DEFINITIONS SPDLOG_HEADER_ONLY SPDLOG_FMT_EXTERNAL LINKS fmt::fmt)
encore_web_header_library(nlohmann_json::nlohmann_json)
encore_web_header_library(glm::glm)
encore_web_header_library(CLI11::CLI11)
# tinygltf's implementation, compiled by scripts/web-deps.sh like Debian's libtinygltf; it reads images with stb.
encore_web_header_library(TinyGLTF::TinyGLTF LINKS "${ENCORE_WEB_DEPS_PREFIX}/lib/libtinygltf.a" PkgConfig::STB)

find_path(TWEENY_INCLUDE_DIR tweeny/tweeny.h REQUIRED PATHS "${encore_web_include}" NO_DEFAULT_PATH)
add_library(encore_tweeny INTERFACE)
target_include_directories(encore_tweeny SYSTEM INTERFACE "${TWEENY_INCLUDE_DIR}")
