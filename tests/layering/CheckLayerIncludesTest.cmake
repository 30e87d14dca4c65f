# The include check (cmake/CheckLayerIncludes.cmake) on small trees of three layers, low <- mid <- top:
# each case is one file with one include, and whether the check must refuse it (with what it says).
# Run with cmake -DCHECKER=<CheckLayerIncludes.cmake> -DWORK_DIR=<scratch folder> -P this file.
cmake_minimum_required(VERSION 3.25)
if(NOT CHECKER OR NOT WORK_DIR)
  message(FATAL_ERROR "usage: cmake -DCHECKER=<file> -DWORK_DIR=<folder> -P CheckLayerIncludesTest.cmake")
endif()

set(map ${WORK_DIR}/layer-map.cmake)
file(MAKE_DIRECTORY ${WORK_DIR})
file(WRITE ${map} "set(digdeep_layer_folders low mid top)
set(digdeep_layer_uses_low low)
set(digdeep_layer_uses_mid mid low)
set(digdeep_layer_uses_top top mid low)
")

# name | file | include line | expected: "ok", or a regular expression of the refusal
set(cases
  "down|mid/Cell.cpp|#include \"low/Base.h\"|ok"
  "own folder by name|mid/Cell.cpp|#include \"Cell.h\"|ok"
  "own subfolder beside the file|mid/Cell.cpp|#include \"sub/Part.h\"|ok"
  "own folder through the include path|mid/sub/Part.h|#include <mid/Cell.h>|ok"
  "system header|low/Base.h|#include <vector>|ok"
  "third-party quoted header|top/Screen.cpp|#include \"stb_truetype.h\"|ok"
  "up by folder|mid/Cell.cpp|#include \"top/Screen.h\"|mid/Cell.cpp:3: #include \"top/Screen.h\": mid/ may not include top/ \\(it uses only mid low\\)"
  "up in angle brackets|low/Base.h|#include <mid/Cell.h>|low/Base.h:3: #include <mid/Cell.h>: low/ may not include mid/"
  "up beside the file|mid/Cell.cpp|#include \"../top/Screen.h\"|mid/Cell.cpp:3: #include \"../top/Screen.h\": names a file by its place"
  "up through a subfolder|mid/sub/Part.h|#include \"../../top/Screen.h\"|mid/sub/Part.h:3: .*names a file by its place"
  "up through its own folder|mid/Cell.cpp|#include \"mid/../top/Screen.h\"|names a file by its place"
  "down beside the file|mid/Cell.cpp|#include \"../low/Base.h\"|names a file by its place"
  "absolute path|low/Base.h|#include \"/usr/include/stdio.h\"|names a file by its place"
  "spaced directive|low/Base.h|  #  include \"top/Screen.h\"|low/ may not include top/"
  "a file outside every layer|Loose.cpp|#include \"low/Base.h\"|Loose.cpp: lies outside every layer's folder"
  "a folder the layers do not name|extra/Thing.cpp|#include \"low/Base.h\"|extra/ is no layer's folder")

set(failures)
set(index 0)
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 name)
  list(GET fields 1 file)
  list(GET fields 2 include)
  list(GET fields 3 expected)
  math(EXPR index "${index} + 1")
  set(src ${WORK_DIR}/case${index}/src)
  file(REMOVE_RECURSE ${WORK_DIR}/case${index})
  # Every layer has a file, and mid/ a subfolder, so that includes that do resolve find something.
  file(WRITE ${src}/low/Base.h "#pragma once\n")
  file(WRITE ${src}/mid/Cell.h "#pragma once\n#include \"low/Base.h\"\n")
  file(WRITE ${src}/mid/sub/Part.h "#pragma once\n")
  file(WRITE ${src}/top/Screen.h "#pragma once\n#include \"mid/Cell.h\"\n")
  file(WRITE ${src}/${file} "// ${name}\n#pragma once\n${include}\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${src} -DLAYER_MAP=${map} -P ${CHECKER}
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(expected STREQUAL "ok")
    if(NOT result EQUAL 0)
      list(APPEND failures "${name}: refused, but it keeps to the layers:\n${out}")
    endif()
  elseif(result EQUAL 0)
    list(APPEND failures "${name}: passed, but it breaks the layers")
  elseif(NOT out MATCHES "${expected}")
    list(APPEND failures "${name}: refused without saying '${expected}':\n${out}")
  endif()
endforeach()

if(failures)
  list(JOIN failures "\n" text)
  message(FATAL_ERROR "${text}")
endif()
list(LENGTH cases count)
message(STATUS "${count} cases as expected")
