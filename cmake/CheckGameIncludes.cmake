# cmake -DROOT=<source dir> -P CheckGameIncludes.cmake
# Game code and the maker's library stand on engine headers only: no SDL, GL, SQLite, tweeny, libzip or cereal
# include may appear in game/ or core/. Prints each offending line and fails.
file(GLOB_RECURSE sources "${ROOT}/game/*.h" "${ROOT}/game/*.cpp" "${ROOT}/core/*.h" "${ROOT}/core/*.cpp")
set(found 0)
foreach(source IN LISTS sources)
  file(STRINGS "${source}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"](SDL|SDL2/|GL/|GLES|GLES2/|GLES3/|EGL/|epoxy/|sqlite3|tweeny/|tiny_gltf|stb_|zip\\.h|zipconf|cereal/)")
  foreach(line IN LISTS lines)
    file(RELATIVE_PATH relative "${ROOT}" "${source}")
    message(SEND_ERROR "${relative}: ${line}: game code includes engine headers only")
    set(found 1)
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "a wrapped library's header is included from game code")
endif()
