# The layer check as a step of the build: brisel_check_layers(), called once every target is
# defined, writes the links of the build's targets to <build>/layer_links.txt and adds the
# target layer_check, which runs tools/CheckLayers.cmake over the tree (its includes and those
# links against the table of docs/architecture.md) and fails the build when they break it. The
# targets of the table build only after it, so that a wrong include or link stops the build
# before anything compiles. The step runs again when a file it read, or a folder of them, or
# the table changes.
set(BRISEL_LAYERS_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/CheckLayers.cmake")

# The targets defined in dir and the folders below it.
function(brisel_layers_targets dir out)
  get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    brisel_layers_targets("${subdir}" more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

function(brisel_check_layers)
  brisel_layers_targets("${PROJECT_SOURCE_DIR}" targets)
  # A line target|folder of its CMakeLists|type per target, and one more per linked item:
  # target|folder|type|PUBLIC, PRIVATE or INTERFACE|item.
  set(text "")
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "UTILITY")
      continue()
    endif()
    get_target_property(dir ${target} SOURCE_DIR)
    file(RELATIVE_PATH dir "${PROJECT_SOURCE_DIR}" "${dir}")
    set(linked)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(linked ${target} LINK_LIBRARIES)
    endif()
    get_target_property(interface ${target} INTERFACE_LINK_LIBRARIES)
    if(NOT linked)
      set(linked)
    endif()
    if(NOT interface)
      set(interface)
    endif()
    string(APPEND text "${target}|${dir}|${type}\n")
    foreach(item IN LISTS linked)
      if(item MATCHES "^::@")
        continue()
      endif()
      if(item IN_LIST interface)
        string(APPEND text "${target}|${dir}|${type}|PUBLIC|${item}\n")
      else()
        string(APPEND text "${target}|${dir}|${type}|PRIVATE|${item}\n")
      endif()
    endforeach()
    foreach(item IN LISTS interface)
      if(item MATCHES "^::@" OR item MATCHES "^\\$<LINK_ONLY:" OR item IN_LIST linked)
        continue()
      endif()
      string(APPEND text "${target}|${dir}|${type}|INTERFACE|${item}\n")
    endforeach()
  endforeach()
  set(links "${PROJECT_BINARY_DIR}/layer_links.txt")
  # Written only when it changes, so that a new configure alone does not run the check again.
  set(old "")
  if(EXISTS "${links}")
    file(READ "${links}" old)
  endif()
  if(NOT old STREQUAL text)
    file(WRITE "${links}" "${text}")
  endif()

  set(stamp "${PROJECT_BINARY_DIR}/layer_check.stamp")
  add_custom_command(OUTPUT "${stamp}"
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DLINKS=${links} -DSTAMP=${stamp}
            -DDEPFILE=${PROJECT_BINARY_DIR}/layer_check.d -P ${BRISEL_LAYERS_SCRIPT}
    DEPENDS "${BRISEL_LAYERS_SCRIPT}" "${links}" "${PROJECT_SOURCE_DIR}/docs/architecture.md"
    DEPFILE "${PROJECT_BINARY_DIR}/layer_check.d"
    COMMENT "Checking the includes and links against the layers of docs/architecture.md"
    VERBATIM)
  add_custom_target(layer_check ALL DEPENDS "${stamp}")
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type STREQUAL "UTILITY" AND NOT type STREQUAL "INTERFACE_LIBRARY")
      add_dependencies(${target} layer_check)
    endif()
  endforeach()
endfunction()
