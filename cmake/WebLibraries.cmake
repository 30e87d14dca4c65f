# The browser build's libraries, in place of the desktop's packages (Bullet is built for both by
# cmake/Bullet.cmake): the headers-only stb and CLI11 from Debian's packages, and the browser for the rest
# (WebGL 2 through emscripten's GLES 3 headers; no SDL).

# Only the headers we use, through a folder of links: all of /usr/include would shadow emscripten's own.
set(web_headers ${CMAKE_BINARY_DIR}/web-headers)
file(MAKE_DIRECTORY ${web_headers})
foreach(header stb/stb_truetype.h stb/stb_image_write.h)
  get_filename_component(name ${header} NAME)
  if(NOT EXISTS /usr/include/${header})
    message(FATAL_ERROR "/usr/include/${header} is missing (scripts/install-deps web installs libstb-dev)")
  endif()
  file(CREATE_LINK /usr/include/${header} ${web_headers}/${name} SYMBOLIC)
endforeach()
if(NOT EXISTS /usr/include/CLI/CLI.hpp)
  message(FATAL_ERROR "/usr/include/CLI is missing (scripts/install-deps web installs libcli11-dev)")
endif()
file(CREATE_LINK /usr/include/CLI ${web_headers}/CLI SYMBOLIC)
add_library(PkgConfig::STB INTERFACE IMPORTED)
target_include_directories(PkgConfig::STB SYSTEM INTERFACE ${web_headers})
add_library(CLI11::CLI11 INTERFACE IMPORTED)
target_include_directories(CLI11::CLI11 SYSTEM INTERFACE ${web_headers})
add_library(SDL2::SDL2 INTERFACE IMPORTED)
add_library(OpenGL::GL INTERFACE IMPORTED)
target_compile_definitions(OpenGL::GL INTERFACE DIGDEEP_GLES=1)

# emscripten 3.1.6's libc++ has coroutines only as <experimental/coroutine>, which clang 14 warns about.
add_compile_options(-Wno-deprecated-experimental-coroutine)

# Link-time optimisation across our libraries and emscripten's libc and libc++ (it ships LTO builds of
# them). A small function one file defines and others call (a transform's position, normalising a
# quaternion) stays a call in WebAssembly unless inlined here: Node 20's V8 does not inline one WebAssembly
# function into another, and every call checks the stack. The step from the bot's 30-minute save runs
# about 15% faster under Node with it, with the same reports.
add_compile_options(-flto)
add_link_options(-flto)
