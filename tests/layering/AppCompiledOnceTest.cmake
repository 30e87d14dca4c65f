# Every source of src/app is compiled once per build: the game, the tests and the benchmarks link the one
# library (digdeep_app) instead of compiling its files again. Reads the build's compile_commands.json.
# Usage: cmake -DCOMMANDS=<build>/compile_commands.json -DAPP_DIR=<source>/src/app -P AppCompiledOnceTest.cmake
if(NOT EXISTS "${COMMANDS}")
  message(FATAL_ERROR "no ${COMMANDS}: configure with CMAKE_EXPORT_COMPILE_COMMANDS")
endif()
file(READ "${COMMANDS}" commands)
file(GLOB sources "${APP_DIR}/*.cpp")
set(failed)
foreach(source IN LISTS sources)
  string(REGEX MATCHALL "\"file\": \"${source}\"" compiled "${commands}")
  list(LENGTH compiled times)
  get_filename_component(name ${source} NAME)
  # The page's runner is compiled only in the browser build.
  if(times GREATER 1 OR (times EQUAL 0 AND NOT name MATCHES "^Web"))
    list(APPEND failed "${name} compiled ${times} times")
  endif()
endforeach()
if(failed)
  list(JOIN failed "; " text)
  message(FATAL_ERROR "src/app sources not compiled exactly once: ${text}")
endif()
list(LENGTH sources count)
message(STATUS "each of ${count} sources of src/app compiled once")
