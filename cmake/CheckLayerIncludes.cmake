# Checks every include under src/ against the layers its folder's library may use. The compiler already
# refuses an upward include that goes through the layers' include folders, but not one that a quoted include
# finds beside the file itself ("../progress/...", "mine/../progress/..."), nor one in a file this platform
# does not compile (the browser's Web*.cpp on the desktop). Here:
#   - no include names a file by its place: no ".." in the path, no absolute path;
#   - an include whose first folder is a layer's folder names a layer its own library links.
# Run with cmake -P, with
#   SOURCE_DIR  the folder to check (src/), one subfolder per layer
#   LAYER_MAP   a CMake file setting digdeep_layer_folders (every layer's folder) and, for each folder F,
#               digdeep_layer_uses_F (the folders F's library may include, itself among them)
# Fails with one line per bad include: file:line, the include, and why.
cmake_minimum_required(VERSION 3.25)
if(NOT SOURCE_DIR OR NOT LAYER_MAP)
  message(FATAL_ERROR "usage: cmake -DSOURCE_DIR=<src> -DLAYER_MAP=<file> -P CheckLayerIncludes.cmake")
endif()
include(${LAYER_MAP})

file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*.h ${SOURCE_DIR}/*.hpp ${SOURCE_DIR}/*.cpp)
list(SORT files)
set(problems)
foreach(file IN LISTS files)
  string(REGEX MATCH "^[^/]+" folder "${file}")
  if(folder STREQUAL file)
    list(APPEND problems "${file}: lies outside every layer's folder")
    continue()
  endif()
  if(NOT folder IN_LIST digdeep_layer_folders)
    list(APPEND problems "${file}: ${folder}/ is no layer's folder (the build's layer list does not name it)")
    continue()
  endif()
  get_filename_component(dir ${SOURCE_DIR}/${file} DIRECTORY)
  file(STRINGS ${SOURCE_DIR}/${file} lines)
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*([\"<])([^\">]*)[\">]")
      continue()
    endif()
    set(quoted OFF)
    set(close ">")
    if(CMAKE_MATCH_1 STREQUAL "\"")
      set(quoted ON)
      set(close "\"")
    endif()
    set(path "${CMAKE_MATCH_2}")
    set(where "${file}:${number}: #include ${CMAKE_MATCH_1}${path}${close}")
    if(path MATCHES "^/" OR path MATCHES "(^|/)\\.\\.(/|$)")
      list(APPEND problems "${where}: names a file by its place, not by its layer's folder")
      continue()
    endif()
    # A quoted include is looked for beside the file first: what is found there is the file's own folder.
    if(quoted AND EXISTS ${dir}/${path})
      continue()
    endif()
    string(REGEX MATCH "^[^/]+" first "${path}")
    if(first STREQUAL path OR NOT first IN_LIST digdeep_layer_folders)
      continue()  # a system or third-party header: the libraries a layer links decide those
    endif()
    if(NOT first IN_LIST digdeep_layer_uses_${folder})
      list(JOIN digdeep_layer_uses_${folder} " " uses)
      list(APPEND problems "${where}: ${folder}/ may not include ${first}/ (it uses only ${uses})")
    endif()
  endforeach()
endforeach()

if(problems)
  list(LENGTH problems count)
  list(JOIN problems "\n" text)
  # Plain text on stderr (a FATAL_ERROR message would be wrapped), then the failure.
  message(NOTICE "${text}")
  message(FATAL_ERROR "${count} include(s) break the layers")
endif()
