# The WebAssembly build with emscripten: the libraries come from the cache that
# tools/web/build_deps.sh fills, and the game's files are packed next to game.wasm.

set(TILETRAY_WEB_DEPS "$ENV{HOME}/.cache/tiletray/web-deps/current"
    CACHE PATH "The web libraries built by tools/web/build_deps.sh")
if(NOT EXISTS "${TILETRAY_WEB_DEPS}/lib/pkgconfig/sdl2.pc")
  message(FATAL_ERROR "no web libraries in ${TILETRAY_WEB_DEPS}: run ./dev web")
endif()

# Only the cache and emscripten's own folders: never the build machine's libraries.
set(ENV{PKG_CONFIG_LIBDIR} "${TILETRAY_WEB_DEPS}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
list(PREPEND CMAKE_FIND_ROOT_PATH "${TILETRAY_WEB_DEPS}")
list(PREPEND CMAKE_PREFIX_PATH "${TILETRAY_WEB_DEPS}")

# The game reads malformed JSON by catching the parser's exceptions. USE_SDL=0: our own SDL 2,
# not emscripten's SDL 1 headers and its script version.
add_compile_options(-fexceptions -sUSE_SDL=0)
add_link_options(-fexceptions -sUSE_SDL=0)
# This compiler's C++ library has coroutines only under <experimental/coroutine>, which clang 14
# flags at every coroutine as going away in clang 15; this clang stays 14.
add_compile_options(-Wno-deprecated-experimental-coroutine)

# The fonts the game opens, at the paths it opens them on the desktop.
set(TILETRAY_WEB_FONTS
    /usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf
    /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
    /usr/share/fonts/truetype/noto/NotoColorEmoji.ttf)

# The fonts cut down to the game's characters (tools/web/subset_fonts.py), under the same paths.
set(TILETRAY_WEB_FONT_ROOT "" CACHE PATH "Where the subset fonts are, empty for the whole fonts")

# game.js, game.wasm and game.data (the assets and fonts) in the build folder.
function(tiletray_web_page target)
  file(GLOB_RECURSE assets CONFIGURE_DEPENDS "${TILETRAY_ASSET_DIR}/*")
  set(pack "--preload-file=${TILETRAY_ASSET_DIR}@/assets")
  foreach(font IN LISTS TILETRAY_WEB_FONTS)
    if(NOT EXISTS "${TILETRAY_WEB_FONT_ROOT}${font}")
      message(FATAL_ERROR "${TILETRAY_WEB_FONT_ROOT}${font} is missing: run ./dev web")
    endif()
    list(APPEND pack "--preload-file=${TILETRAY_WEB_FONT_ROOT}${font}@${font}")
    list(APPEND packed_fonts "${TILETRAY_WEB_FONT_ROOT}${font}")
  endforeach()
  set_target_properties(${target} PROPERTIES OUTPUT_NAME game SUFFIX ".js"
                        LINK_DEPENDS "${assets};${packed_fonts}")
  target_link_options(${target} PRIVATE
    ${pack}
    -sENVIRONMENT=web
    -sALLOW_MEMORY_GROWTH=1
    -lidbfs.js)
endfunction()
