# Modules of a library. Each module is an object library whose headers are published, one link
# per header, under build/kxinc/<library>-<module>/<its path>; a module sees only its own headers
# and those of the modules it declares, so an include that no declared dependency allows fails to
# build.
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

# kx_core_module_target(<variable> <module>): the object library of a core module.
function(kx_core_module_target var module)
  string(REPLACE "/" "_" mangled "${module}")
  set(${var} "kxcore_${mangled}" PARENT_SCOPE)
endfunction()

# kx_add_core_module(<name> [DEPENDS <modules>...] [PRIVATE_DEPENDS <modules>...]
#                    [LIBS <public libs>...] [PRIVATE_LIBS <libs>...] [LIBRARY <name>]
#                    SOURCES <files>...)
# A module is named after its folder below core/ ("session/net"), so one name means one place,
# and its headers are included by that path ("session/net/CIMMsgSession.h"). DEPENDS names the
# modules its own headers include: whoever uses the module sees them too. PRIVATE_DEPENDS names
# those only its sources include: they stay its own. Sets KX_MODULE_TARGET and
# KX_MODULE_INCLUDE_ROOT (where its headers are published) in the caller's scope.
# LIBRARY puts the module in a shared library of its own on top of KxCore2 instead of in KxCore2:
# for a module whose outside libraries a program should load only when it uses the module (no
# module of KxCore2 may build on it; tools/modulecheck holds the users to linking it).
function(kx_add_core_module name)
  cmake_parse_arguments(ARG "" "LIBRARY" "DEPENDS;PRIVATE_DEPENDS;LIBS;PRIVATE_LIBS;SOURCES"
    ${ARGN})
  file(RELATIVE_PATH prefix "${PROJECT_SOURCE_DIR}/core" "${CMAKE_CURRENT_SOURCE_DIR}")
  if(NOT name STREQUAL prefix)
    message(FATAL_ERROR "the core module in core/${prefix} is named ${name}; name it ${prefix}")
  endif()
  kx_core_module_target(target ${name})
  string(REPLACE "/" "_" mangled "${name}")
  set(include_root "${KX_INCLUDE_ROOT}/core-${mangled}")
  add_library(${target} OBJECT ${ARG_SOURCES})
  kx_publish_headers(${target} "${include_root}" "${prefix}" ${ARG_SOURCES})
  target_compile_definitions(${target} PRIVATE KXCORE2_LIBRARY)
  target_compile_options(${target} PRIVATE ${KX_WARNINGS})
  foreach(scope PUBLIC PRIVATE)
    if(scope STREQUAL "PUBLIC")
      set(deps ${ARG_DEPENDS})
    else()
      set(deps ${ARG_PRIVATE_DEPENDS})
    endif()
    foreach(dep IN LISTS deps)
      kx_core_module_target(dep_target ${dep})
      if(NOT TARGET ${dep_target})
        message(FATAL_ERROR "core module ${name} depends on ${dep}, which is not declared before it")
      endif()
      target_link_libraries(${target} ${scope} ${dep_target})
    endforeach()
  endforeach()
  target_link_libraries(${target} PUBLIC ${ARG_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
  set_property(GLOBAL APPEND PROPERTY KX_CORE_MODULES ${name})
  set_property(GLOBAL PROPERTY KX_CORE_MODULE_DEPENDS_${mangled}
    "${ARG_DEPENDS};${ARG_PRIVATE_DEPENDS}")
  set_property(GLOBAL PROPERTY KX_CORE_MODULE_INCLUDE_ROOT_${mangled} "${include_root}")
  if(ARG_LIBRARY)
    add_library(${ARG_LIBRARY} SHARED)
    target_link_libraries(${ARG_LIBRARY} PRIVATE ${target} PUBLIC KxCore2)
    target_include_directories(${ARG_LIBRARY} INTERFACE "${include_root}")
    set_property(GLOBAL PROPERTY KX_CORE_MODULE_LIBRARY_${mangled} ${ARG_LIBRARY})
  endif()
  set(KX_MODULE_TARGET ${target} PARENT_SCOPE)
  set(KX_MODULE_INCLUDE_ROOT "${include_root}" PARENT_SCOPE)
endfunction()

# kx_link_core_modules(<target> <modules>...): links the objects of the named core modules and of
# every module they build on, without the rest of KxCore2 (the fuzz targets read a few modules).
function(kx_link_core_modules target)
  set(todo ${ARGN})
  set(seen "")
  while(todo)
    list(POP_FRONT todo module)
    if(module IN_LIST seen)
      continue()
    endif()
    kx_core_module_target(module_target ${module})
    if(NOT TARGET ${module_target})
      message(FATAL_ERROR "${target} links the core module ${module}, which is not declared")
    endif()
    list(APPEND seen ${module})
    string(REPLACE "/" "_" mangled "${module}")
    get_property(deps GLOBAL PROPERTY KX_CORE_MODULE_DEPENDS_${mangled})
    list(APPEND todo ${deps})
  endwhile()
  foreach(module IN LISTS seen)
    kx_core_module_target(module_target ${module})
    target_link_libraries(${target} PRIVATE ${module_target})
  endforeach()
endfunction()
