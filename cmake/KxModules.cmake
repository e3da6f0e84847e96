# Modules of a library. Each module is an object library whose headers are published, one link
# per header, under build/kxinc/<module>/<its path>; a module sees only its own headers and those
# of the modules it declares, so an include that no declared dependency allows fails to build.
set(KX_INCLUDE_ROOT "${CMAKE_BINARY_DIR}/kxinc")

# kx_publish_headers(<target> <include root> <path prefix> <sources>...)
function(kx_publish_headers target root prefix)
  foreach(src IN LISTS ARGN)
    if(src MATCHES "\\.h$")
      set(link "${root}/${prefix}/${src}")
      get_filename_component(dir "${link}" DIRECTORY)
      file(MAKE_DIRECTORY "${dir}")
      file(CREATE_LINK "${CMAKE_CURRENT_SOURCE_DIR}/${src}" "${link}" SYMBOLIC)
    endif()
  endforeach()
  target_include_directories(${target} PUBLIC "${root}")
endfunction()

# kx_add_core_module(<name> [DEPENDS <modules>...] [LIBS <public libs>...]
#                    [PRIVATE_LIBS <libs>...] SOURCES <files>...)
# The module's path prefix is its folder below core/: "session/net/CIMMsgSession.h".
function(kx_add_core_module name)
  cmake_parse_arguments(ARG "" "" "DEPENDS;LIBS;PRIVATE_LIBS;SOURCES" ${ARGN})
  file(RELATIVE_PATH prefix "${PROJECT_SOURCE_DIR}/core" "${CMAKE_CURRENT_SOURCE_DIR}")
  set(target kxcore_${name})
  add_library(${target} OBJECT ${ARG_SOURCES})
  kx_publish_headers(${target} "${KX_INCLUDE_ROOT}/${name}" "${prefix}" ${ARG_SOURCES})
  target_compile_definitions(${target} PRIVATE KXCORE2_LIBRARY)
  target_compile_options(${target} PRIVATE ${KX_WARNINGS})
  foreach(dep IN LISTS ARG_DEPENDS)
    if(NOT TARGET kxcore_${dep})
      message(FATAL_ERROR "core module ${name} depends on ${dep}, which is not declared before it")
    endif()
    target_link_libraries(${target} PUBLIC kxcore_${dep})
  endforeach()
  target_link_libraries(${target} PUBLIC ${ARG_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
  set_property(GLOBAL APPEND PROPERTY KX_CORE_MODULES ${name})
  set_property(GLOBAL PROPERTY KX_CORE_MODULE_DEPENDS_${name} "${ARG_DEPENDS}")
endfunction()
