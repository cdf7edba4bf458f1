#!/usr/bin/env bash
# The WebAssembly build's dependencies: Debian's Emscripten, and every compiled library the game links, built
# for wasm32 from Debian's own source packages into build/web-deps/prefix (kept between runs: a second run only
# checks a stamp). The header-only libraries are copied from the installed Debian packages into the same
# prefix, so the web build sees those headers and nothing else of /usr/include.
# Sourced by test.sh (encore_install_web_deps); run alone it does the same. Safe to run again.
set -euo pipefail
# The desktop's list of packages and the helpers that install what is missing of a list.
source "$(dirname "${BASH_SOURCE[0]}")/deps.sh"

ENCORE_WEB_PACKAGES=(emscripten nodejs dpkg-dev tcl)
# The Debian source packages of the libraries the web build links.
ENCORE_WEB_SOURCES=(zlib libpng1.6 libogg libvorbis freetype sqlite3)
# Bump when a build recipe below changes, so cached builds are redone.
ENCORE_WEB_DEPS_VERSION=2

encore_web_root() { cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd; }

# Debian installs its node modules (acorn, which emcc needs) here; the node on PATH may not be Debian's.
# Debian's emcc uses the system libraries prebuilt in its own (frozen) cache.
encore_web_env() {
  case ":${NODE_PATH:-}:" in
    *:/usr/share/nodejs:*) ;;
    *) export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}" ;;
  esac
}

# A deb-src list of our own, made from the machine's own deb entries (one-line and deb822 files alike), so the
# machine's apt configuration is left as it is.
encore_web_source_list() {
  local list="$1"
  : >"$list"
  local file
  for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$file" ] || continue
    sed -n 's/^[[:space:]]*deb[[:space:]]\+/deb-src /p' "$file" >>"$list"
  done
  for file in /etc/apt/sources.list.d/*.sources; do
    [ -f "$file" ] || continue
    awk '
      function flush() {
        if (types ~ /(^| )deb( |$)/ && uris != "" && suites != "") {
          n = split(uris, u, " "); m = split(suites, s, " ")
          for (i = 1; i <= n; i++) for (j = 1; j <= m; j++)
            print "deb-src " (signed != "" ? "[signed-by=" signed "] " : "") u[i] " " s[j] " " comps
        }
        types = uris = suites = comps = signed = ""
      }
      /^[[:space:]]*$/ { flush(); next }
      /^Types:/ { sub(/^Types:[[:space:]]*/, ""); types = $0 }
      /^URIs:/ { sub(/^URIs:[[:space:]]*/, ""); uris = $0 }
      /^Suites:/ { sub(/^Suites:[[:space:]]*/, ""); suites = $0 }
      /^Components:/ { sub(/^Components:[[:space:]]*/, ""); comps = $0 }
      /^Signed-By:/ { sub(/^Signed-By:[[:space:]]*/, ""); signed = $0 }
      END { flush() }' "$file" >>"$list"
  done
  [ -s "$list" ] || {
    echo "web-deps: no Debian package source found in /etc/apt to take the source packages from" >&2
    return 1
  }
}

# apt-get with our own source list and state, so nothing of the machine's apt set-up changes.
encore_web_apt() {
  local apt="$1"
  shift
  local sandbox=()
  # Run as root, apt would hand the downloads to its _apt user, who may not write under build/.
  [ "$(id -u)" -eq 0 ] && sandbox=(-o APT::Sandbox::User=root)
  apt-get -q -o Dir::Etc::SourceList="$apt/sources.list" -o Dir::Etc::SourceParts=/dev/null \
    -o Dir::State::Lists="$apt/lists" -o Dir::Cache="$apt/cache" -o Debug::NoLocking=1 "${sandbox[@]}" "$@"
}

# Fetches and unpacks one source package into $src/<name> (once).
encore_web_fetch() {
  local apt="$1" src="$2" name="$3"
  [ -f "$src/$name/.encore-unpacked" ] && return 0
  rm -rf "${src:?}/$name" "$src/$name.tmp"
  mkdir -p "$src/$name.tmp"
  (cd "$src/$name.tmp" && encore_web_apt "$apt" source --only-source "$name" >/dev/null)
  local tree
  tree=$(find "$src/$name.tmp" -mindepth 1 -maxdepth 1 -type d | head -n 1)
  [ -n "$tree" ] || {
    echo "web-deps: apt-get source $name unpacked nothing" >&2
    return 1
  }
  mv "$tree" "$src/$name"
  rm -rf "$src/$name.tmp"
  touch "$src/$name/.encore-unpacked"
}

encore_web_fail() {
  echo "web-deps: building $1 failed; see $2" >&2
  tail -n 20 "$2" >&2
  return 1
}

# A CMake project of a source package, built static for wasm32 and installed into the prefix.
encore_web_cmake() {
  local tree="$1" work="$2" prefix="$3"
  shift 3
  rm -rf "$work"
  {
    emcmake cmake -S "$tree" -B "$work" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
      -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF \
      -DCMAKE_POLICY_DEFAULT_CMP0074=NEW "$@" &&
      cmake --build "$work" -j "${ENCORE_WEB_JOBS:-4}" &&
      cmake --install "$work"
  } >"$work.log" 2>&1 || encore_web_fail "$(basename "$tree")" "$work.log"
}

# A source package's own configure and make, static for wasm32.
encore_web_configure() {
  local tree="$1" work="$2" prefix="$3"
  shift 3
  rm -rf "$work" && cp -a "$tree" "$work"
  (cd "$work" && emconfigure ./configure --prefix="$prefix" "$@" &&
    emmake make -j "${ENCORE_WEB_JOBS:-4}" && emmake make install) >"$work.log" 2>&1 ||
    encore_web_fail "$(basename "$tree")" "$work.log"
}

encore_web_build_one() {
  local name="$1" src="$2" work="$3" prefix="$4"
  local tree="$src/$name"
  case "$name" in
    zlib)
      # Debian's source drops zlib's Windows files, which its CMake project names: its own configure instead.
      encore_web_configure "$tree" "$work/$name" "$prefix" --static ;;
    libpng1.6)
      encore_web_cmake "$tree" "$work/$name" "$prefix" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
        -DPNG_HARDWARE_OPTIMIZATIONS=OFF -DZLIB_ROOT="$prefix" -DZLIB_LIBRARY="$prefix/lib/libz.a" \
        -DZLIB_INCLUDE_DIR="$prefix/include" ;;
    # Their CMake projects' type checks fail under Emscripten's CMake; their configure scripts do not.
    libogg)
      encore_web_configure "$tree" "$work/$name" "$prefix" --host=wasm32-unknown-linux-gnu --disable-shared --enable-static ;;
    libvorbis)
      encore_web_configure "$tree" "$work/$name" "$prefix" --host=wasm32-unknown-linux-gnu --disable-shared --enable-static --disable-docs \
        --disable-examples --disable-oggtest --with-ogg="$prefix" ;;
    freetype)
      # Our zlib, not FreeType's own copy of it (which would clash with it at link time).
      encore_web_cmake "$tree" "$work/$name" "$prefix" -DFT_REQUIRE_ZLIB=ON -DZLIB_ROOT="$prefix" \
        -DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include" -DFT_DISABLE_BZIP2=ON \
        -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON ;;
    sqlite3)
      encore_web_sqlite "$tree" "$work/$name" "$prefix" ;;
  esac
}

# SQLite's amalgamation, compiled as one file: no threads (the web build has none) and no extension loading.
encore_web_sqlite() {
  local tree="$1" work="$2" prefix="$3"
  mkdir -p "$work" "$prefix/include" "$prefix/lib/pkgconfig"
  local amalgamation="$tree/sqlite3.c"
  if [ ! -f "$amalgamation" ]; then
    # The full source tree: its own build writes the amalgamation (with the host's compiler).
    (cd "$work" && "$tree/configure" --disable-tcl && make sqlite3.c) >"$work.log" 2>&1 ||
      encore_web_fail sqlite3 "$work.log"
    amalgamation="$work/sqlite3.c"
  fi
  local dir
  dir=$(dirname "$amalgamation")
  emcc -O2 -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -c "$amalgamation" -o "$work/sqlite3.o"
  emar rcs "$prefix/lib/libsqlite3.a" "$work/sqlite3.o"
  cp "$dir/sqlite3.h" "$dir/sqlite3ext.h" "$prefix/include/"
  local version
  version=$(sed -n 's/^#define SQLITE_VERSION[[:space:]]*"\(.*\)"/\1/p' "$dir/sqlite3.h")
  cat >"$prefix/lib/pkgconfig/sqlite3.pc" <<EOF
prefix=$prefix
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: SQLite
Description: SQL database engine (wasm32, no threads)
Version: $version
Libs: -L\${libdir} -lsqlite3
Cflags: -I\${includedir}
EOF
}

# Header-only libraries from the installed Debian packages, copied so the web build's include path holds only
# them (never /usr/include itself, whose glibc headers are not Emscripten's).
encore_web_headers() {
  local include="$1/include"
  mkdir -p "$include"
  local dir
  for dir in glm nlohmann tweeny fmt spdlog CLI cereal stb; do
    [ -d "/usr/include/$dir" ] || {
      echo "web-deps: /usr/include/$dir is missing (scripts/deps.sh installs it)" >&2
      return 1
    }
    if [ ! -d "$include/$dir" ] || [ "/usr/include/$dir" -nt "$include/$dir" ]; then
      rm -rf "${include:?}/$dir"
      cp -r "/usr/include/$dir" "$include/$dir"
    fi
  done
  cp -p /usr/include/tiny_gltf.h "$include/"
}

# stb's image writer and reader, and tinygltf (which reads images through stb): Debian ships their
# implementation compiled in libstb and libtinygltf; the web build compiles it from the same headers.
encore_web_compiled_headers() {
  local work="$1/headers" prefix="$2"
  mkdir -p "$work" "$prefix/lib/pkgconfig"
  printf '#define STB_IMAGE_IMPLEMENTATION\n#define STB_IMAGE_WRITE_IMPLEMENTATION\n#include <stb_image.h>\n#include <stb_image_write.h>\n' \
    >"$work/stb.c"
  emcc -O2 -I"$prefix/include/stb" -c "$work/stb.c" -o "$work/stb.o"
  emar rcs "$prefix/lib/libstb.a" "$work/stb.o"
  cat >"$prefix/lib/pkgconfig/stb.pc" <<EOF
prefix=$prefix
libdir=\${prefix}/lib
includedir=\${prefix}/include/stb

Name: stb
Description: single-file image libraries (wasm32)
Version: 0.0
Libs: -L\${libdir} -lstb
Cflags: -I\${includedir}
EOF
  printf '#define TINYGLTF_IMPLEMENTATION\n#include <tiny_gltf.h>\n' >"$work/tinygltf.cpp"
  em++ -std=c++17 -O2 -I"$prefix/include" -I"$prefix/include/stb" -c "$work/tinygltf.cpp" -o "$work/tinygltf.o"
  emar rcs "$prefix/lib/libtinygltf.a" "$work/tinygltf.o"
}

encore_install_web_deps() {
  local root
  root="$(encore_web_root)"
  encore_apt_install "The web build" "${ENCORE_WEB_PACKAGES[@]}"
  encore_web_env

  local base="$root/build/web-deps"
  local prefix="$base/prefix" src="$base/src" work="$base/work" apt="$base/apt"
  local stamp="$prefix/.encore-deps-$ENCORE_WEB_DEPS_VERSION"
  if [ ! -f "$stamp" ]; then
    echo "Building the web build's libraries from Debian's source packages (once; kept in build/web-deps)"
    mkdir -p "$src" "$apt/lists/partial" "$apt/cache/archives/partial"
    encore_web_source_list "$apt/sources.list"
    encore_web_apt "$apt" update >/dev/null
    local name
    for name in "${ENCORE_WEB_SOURCES[@]}"; do
      encore_web_fetch "$apt" "$src" "$name"
    done
    # A prefix of another recipe version is built again from scratch; one of this version keeps what is done.
    if ! compgen -G "$prefix/.encore-$ENCORE_WEB_DEPS_VERSION-*" >/dev/null; then rm -rf "$prefix"; fi
    mkdir -p "$prefix" "$work"
    for name in "${ENCORE_WEB_SOURCES[@]}"; do
      [ -f "$prefix/.encore-$ENCORE_WEB_DEPS_VERSION-$name" ] && continue
      echo "  $name"
      encore_web_build_one "$name" "$src" "$work" "$prefix"
      touch "$prefix/.encore-$ENCORE_WEB_DEPS_VERSION-$name"
    done
    encore_web_headers "$prefix"
    echo "  stb, tinygltf"
    encore_web_compiled_headers "$work" "$prefix"
    touch "$stamp"
  fi
  encore_web_headers "$prefix"
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  encore_install_web_deps
fi
