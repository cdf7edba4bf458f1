# Our own code builds without warnings; third-party headers are included as SYSTEM. The presets and CI make
# warnings errors (ENCORE_WERROR); a plain build with another compiler or build type only shows them.
set(ENCORE_WARNINGS -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
if(ENCORE_WERROR)
  list(APPEND ENCORE_WARNINGS -Werror)
endif()
# g++ 12 at -O3 reports -Wrestrict inside <string> for a literal added to a std::string ("n" + std::to_string(i)):
# a false positive of that compiler's std::string::replace, not a fault of the caller.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
   AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  list(APPEND ENCORE_WARNINGS -Wno-restrict)
endif()
# In a unity build a source file is included by its batch's file, and g++ treats a class in it as one in a
# header: a test fixture in an unnamed namespace would be reported as a subobject of no linkage.
if(CMAKE_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  list(APPEND ENCORE_WARNINGS -Wno-subobject-linkage)
endif()

# encore_library(NAME SOURCES... [DEPS targets...] [PRIVATE_DEPS targets...])
# DEPS are what the library's headers need (our own libraries, GLM, JSON, fmt); PRIVATE_DEPS the third-party
# library it wraps (SDL, GL, SQLite, tweeny, tinygltf, stb), whose headers its users must not see.
function(encore_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}")
  target_compile_options(${name} PRIVATE ${ENCORE_WARNINGS})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  if(ARG_PRIVATE_DEPS)
    target_link_libraries(${name} PRIVATE ${ARG_PRIVATE_DEPS})
  endif()
endfunction()

# The wrapped libraries, which game code and the maker's library never see (checked by encore_check_isolation).
set(ENCORE_WRAPPED_LIBRARIES SDL2::SDL2 SDL2::SDL2main PkgConfig::EPOXY PkgConfig::SQLITE3 encore_tweeny
    TinyGLTF::TinyGLTF PkgConfig::STB libzip::zip)

# Fails the configure step when `target` gets a wrapped library's headers through anything it links (a static
# library's private dependency only reaches its users as $<LINK_ONLY:...>, which carries no include path).
function(encore_check_isolation target)
  set(pending ${target})
  set(seen "")
  while(pending)
    list(POP_FRONT pending current)
    if(current IN_LIST seen OR NOT TARGET ${current})
      continue()
    endif()
    list(APPEND seen ${current})
    get_target_property(links ${current} INTERFACE_LINK_LIBRARIES)
    if(NOT links)
      continue()
    endif()
    foreach(link IN LISTS links)
      if(link MATCHES "^\\$<LINK_ONLY:")
        continue()
      endif()
      if(link IN_LIST ENCORE_WRAPPED_LIBRARIES)
        message(FATAL_ERROR "${target} can see the headers of ${link} through ${current}; link it PRIVATE there")
      endif()
      list(APPEND pending ${link})
    endforeach()
  endwhile()
endfunction()

# encore_test(NAME SOURCES... DEPS targets... [USES_GL] [TEST_PREFIX prefix]): one GoogleTest executable under
# ctest. TEST_PREFIX tells apart the tests of a second executable built from the same sources.
# USES_GL: the tests draw through the system's GL driver, whose own allocations the leak checker of a
# sanitizer build would report as ours; leak checking is off for them (address checks stay on).
function(encore_test name)
  cmake_parse_arguments(ARG "USES_GL" "TEST_PREFIX" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${ENCORE_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    ENCORE_ASSETS_DIR="${ENCORE_ASSETS_DIR}"
    ENCORE_TEST_FIXTURES="${CMAKE_CURRENT_SOURCE_DIR}/fixtures"
    ENCORE_TEST_FAILURES="${CMAKE_BINARY_DIR}/test-failures")
  if(ARG_USES_GL AND ENCORE_SANITIZE)
    target_sources(${name} PRIVATE "${PROJECT_SOURCE_DIR}/cmake/NoLeakCheck.cpp")
  endif()
  include(GoogleTest)
  # Rendering tests need no display: SDL's offscreen driver.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 TEST_PREFIX "${ARG_TEST_PREFIX}"
                       PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=offscreen")
endfunction()

# encore_bench(NAME SOURCES... DEPS targets...)
function(encore_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${ENCORE_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
endfunction()
