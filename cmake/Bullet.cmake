# Bullet for the desktop and the browser alike: Debian's source package compiled by scripts/build-bullet,
# its trigonometry sent to the engine's portable functions (src/engine/physics/BulletLibm.h), so both step
# pieces to the same bits. Built once per compiler into a cache outside the build trees that every preset
# shares; a configure finds it there in a second.
if(DEFINED ENV{XDG_CACHE_HOME})
  set(bullet_cache_default "$ENV{XDG_CACHE_HOME}/digdeep-bullet")
else()
  set(bullet_cache_default "$ENV{HOME}/.cache/digdeep-bullet")
endif()
set(DIGDEEP_BULLET_CACHE "${bullet_cache_default}" CACHE PATH "scripts/build-bullet's cache of Bullet builds")
if(EMSCRIPTEN)
  set(bullet_dir ${DIGDEEP_BULLET_CACHE}/web)
  set(bullet_command web ${bullet_dir})
else()
  get_filename_component(bullet_compiler ${CMAKE_CXX_COMPILER} NAME)
  set(bullet_dir ${DIGDEEP_BULLET_CACHE}/native-${bullet_compiler})
  set(bullet_command native ${bullet_dir} ${CMAKE_CXX_COMPILER} ${CMAKE_AR})
endif()
execute_process(COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/scripts/build-bullet ${bullet_command}
                RESULT_VARIABLE bullet_result)
if(NOT bullet_result EQUAL 0)
  message(FATAL_ERROR "Bullet could not be built into ${bullet_dir} (scripts/install-deps installs what it needs)")
endif()
# A changed header or script builds it again at the next build.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/scripts/build-bullet
                                                              ${CMAKE_CURRENT_SOURCE_DIR}/src/engine/physics/BulletLibm.h)
add_library(Bullet::Bullet STATIC IMPORTED)
set_target_properties(Bullet::Bullet PROPERTIES IMPORTED_LOCATION ${bullet_dir}/lib/libbullet.a)
target_include_directories(Bullet::Bullet SYSTEM INTERFACE ${bullet_dir}/include)
# Bullet's headers turn with inline btSin, btAcos, btPow... (btTransformUtil, btQuaternion): the engine's
# files that include them send those calls to the same portable functions as the library does.
target_compile_options(Bullet::Bullet INTERFACE -include ${CMAKE_CURRENT_SOURCE_DIR}/src/engine/physics/BulletLibm.h)
target_compile_definitions(Bullet::Bullet INTERFACE DIGDEEP_BULLET_RENAME_LIBM)
