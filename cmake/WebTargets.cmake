# The browser build's programs. `digdeep` is the desktop program's headless half run under Node, on the
# real file system (the same --report as the native build, for comparing the two). `digdeep_web` is the
# game in the page: WebRunner.cpp and the page of our own in web/, written to ${CMAKE_BINARY_DIR}/page.
target_link_options(digdeep PRIVATE -sENVIRONMENT=node -sNODERAWFS=1 -sWASM_ASYNC_COMPILATION=0
  -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1 -sMAX_WEBGL_VERSION=2 -sMIN_WEBGL_VERSION=2)

file(GLOB web_app_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/app/Web*.cpp)
add_executable(digdeep_web ${web_app_sources})
set_target_properties(digdeep_web PROPERTIES OUTPUT_NAME digdeep RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/page)
target_link_libraries(digdeep_web PRIVATE digdeep_app)
include(${CMAKE_SOURCE_DIR}/cmake/FontSubset.cmake)
set(font ${DIGDEEP_FULL_FONT})
set(font_subset ${CMAKE_BINARY_DIR}/DejaVuSans-game.ttf)
digdeep_font_subset(${font_subset})
if(NOT DIGDEEP_FONT_SUBSET_MADE)
  message(FATAL_ERROR "${font} or pyftsubset is missing (scripts/install-deps web installs fonts-dejavu-core "
    "and fonttools)")
endif()
add_custom_target(digdeep_font_subset DEPENDS ${font_subset})
add_dependencies(digdeep_web digdeep_font_subset)
set_property(TARGET digdeep_web APPEND PROPERTY LINK_DEPENDS ${font_subset})
# The font, cut to the game's characters, goes in the page's data file at the path the renderer looks for
# the whole one. The page's glue (pre.js) mounts the save store before main; the HTML is ours (emscripten's
# shell and minifier are not used).
target_link_options(digdeep_web PRIVATE -sENVIRONMENT=web -sMAX_WEBGL_VERSION=2 -sMIN_WEBGL_VERSION=2
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB -lidbfs.js
  "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/web/pre.js"
  "SHELL:--preload-file ${font_subset}@${font}"
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free,_digdeep_state,_digdeep_save_now,_digdeep_import,_digdeep_reset_frame_times,_digdeep_use_fixed_step,_digdeep_use_autosave,_digdeep_fix_render_scale,_digdeep_window_pagehide,_digdeep_window_cover,_digdeep_audio_pull
  -sEXPORTED_RUNTIME_METHODS=ccall,UTF8ToString)
set_property(TARGET digdeep_web APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/web/pre.js)
file(GLOB page_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/web/page/*)
# Written again whenever a file of the page or the script changes, and after the program relinks: the
# service worker's cache name is a digest of every file, the program's included, so it runs after the link.
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/page.stamp
  COMMAND python3 ${CMAKE_SOURCE_DIR}/web/make_page.py ${CMAKE_SOURCE_DIR}/web/page ${CMAKE_BINARY_DIR}/page
  COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/page.stamp
  DEPENDS ${page_files} ${CMAKE_SOURCE_DIR}/web/make_page.py digdeep_web
  COMMENT "Writing the page: HTML, manifest, icons, service worker")
add_custom_target(digdeep_page ALL DEPENDS ${CMAKE_BINARY_DIR}/page.stamp)
