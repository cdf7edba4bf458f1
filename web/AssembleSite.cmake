# Writes the page's site beside the module the build linked into SITE_DIR (cmake -P, from web/CMakeLists.txt).
foreach(variable SOURCE_DIR SITE_DIR ASSETS_DIR PYTHON FILE_PACKAGER)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "AssembleSite.cmake needs -D${variable}=...")
  endif()
endforeach()
if(NOT IS_DIRECTORY "${ASSETS_DIR}")
  message(FATAL_ERROR "no built assets in ${ASSETS_DIR}: build the desktop game first (cmake --build --preset release)")
endif()

file(COPY "${SOURCE_DIR}/index.html" "${SOURCE_DIR}/encore-page.js" "${SOURCE_DIR}/manifest.webmanifest"
     DESTINATION "${SITE_DIR}")
file(MAKE_DIRECTORY "${SITE_DIR}/icons")
foreach(icon icon-192 icon-512 icon-maskable-512)
  if(NOT EXISTS "${ASSETS_DIR}/web/${icon}.png")
    message(FATAL_ERROR "the assets have no web/${icon}.png: build the desktop game's assets again")
  endif()
  file(COPY "${ASSETS_DIR}/web/${icon}.png" DESTINATION "${SITE_DIR}/icons")
endforeach()

# The asset package: every built asset, read into the module's /assets before main() runs. Only written again
# when an asset changed, so the service worker's cache does not turn over for nothing.
file(GLOB_RECURSE assets RELATIVE "${ASSETS_DIR}" "${ASSETS_DIR}/*")
list(SORT assets)
set(listing "")
foreach(asset IN LISTS assets)
  file(SHA256 "${ASSETS_DIR}/${asset}" hash)
  string(APPEND listing "${asset} ${hash}\n")
endforeach()
string(SHA256 listing_hash "${listing}")
set(stamp "${SITE_DIR}/assets.stamp")
set(old_hash "")
if(EXISTS "${stamp}")
  file(READ "${stamp}" old_hash)
endif()
if(NOT old_hash STREQUAL listing_hash OR NOT EXISTS "${SITE_DIR}/assets.data" OR NOT EXISTS "${SITE_DIR}/assets.js")
  execute_process(
    COMMAND "${PYTHON}" "${FILE_PACKAGER}" "${SITE_DIR}/assets.data" --preload "${ASSETS_DIR}@/assets"
            "--js-output=${SITE_DIR}/assets.js"
    RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE packager_says)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "file_packager could not package ${ASSETS_DIR}: ${packager_says}")
  endif()
  file(WRITE "${stamp}" "${listing_hash}")
endif()

# The service worker, named after everything it keeps: a new build is a new cache.
set(files index.html encore-page.js manifest.webmanifest encore.js encore.wasm assets.js assets.data
    icons/icon-192.png icons/icon-512.png icons/icon-maskable-512.png)
set(version_input "")
foreach(file IN LISTS files)
  file(SHA256 "${SITE_DIR}/${file}" hash)
  string(APPEND version_input "${file} ${hash}\n")
endforeach()
string(SHA256 version "${version_input}")
string(SUBSTRING "${version}" 0 16 ENCORE_SITE_VERSION)
set(ENCORE_SITE_FILES "'./'")
foreach(file IN LISTS files)
  string(APPEND ENCORE_SITE_FILES ", '${file}'")
endforeach()
configure_file("${SOURCE_DIR}/sw.js.in" "${SITE_DIR}/sw.js" @ONLY)
