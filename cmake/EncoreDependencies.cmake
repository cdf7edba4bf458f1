# Every library comes from Debian packages (scripts/deps.sh installs them); the web build's are built from
# Debian's sources (scripts/web-deps.sh).
if(ENCORE_PLATFORM STREQUAL "web")
  include(EncoreWebDependencies)
  return()
endif()
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(SDL2 REQUIRED)
find_package(fmt REQUIRED)
find_package(spdlog REQUIRED)
find_package(nlohmann_json REQUIRED)
find_package(glm REQUIRED)
find_package(CLI11 REQUIRED)
find_package(TinyGLTF REQUIRED)
find_package(libzip REQUIRED)
find_package(GTest REQUIRED)
find_package(benchmark REQUIRED)
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
pkg_check_modules(SQLITE3 REQUIRED IMPORTED_TARGET sqlite3)
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng)
pkg_check_modules(VORBISFILE REQUIRED IMPORTED_TARGET vorbisfile)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)

# tweeny is header-only and ships no CMake config on Debian.
find_path(TWEENY_INCLUDE_DIR tweeny/tweeny.h REQUIRED)
add_library(encore_tweeny INTERFACE)
target_include_directories(encore_tweeny SYSTEM INTERFACE "${TWEENY_INCLUDE_DIR}")

# libcsv only serves the table-parser benchmark as a reference point.
find_library(CSV_LIBRARY csv)
find_path(CSV_INCLUDE_DIR csv.h)
