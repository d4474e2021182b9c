# The program's libraries form layers; a layer may use only the layers it
# names (and what those use). Linking follows the same list, so an upward call
# is a link error, and the include check below makes an upward include a build
# error even where nothing would be linked (inline code, types only).

# velmora_layer(<target> [USES <layer>...]): declares an existing target a layer.
function(velmora_layer target)
  cmake_parse_arguments(ARG "" "" "USES" ${ARGN})
  set(closure ${ARG_USES})
  foreach(used IN LISTS ARG_USES)
    get_property(used_closure GLOBAL PROPERTY VELMORA_LAYER_USES_${used})
    list(APPEND closure ${used_closure})
  endforeach()
  list(REMOVE_DUPLICATES closure)
  set_property(GLOBAL PROPERTY VELMORA_LAYER_USES_${target} "${closure}")
  set_property(GLOBAL APPEND PROPERTY VELMORA_LAYERS ${target})
endfunction()

# Writes the file list of every layer and adds the check that every build runs
# before compiling a layer.
function(velmora_add_layer_check)
  get_property(layers GLOBAL PROPERTY VELMORA_LAYERS)
  set(manifest "${CMAKE_BINARY_DIR}/layers.cmake")
  set(content "set(LAYER_ROOT \"${CMAKE_SOURCE_DIR}\")\nset(LAYERS ${layers})\n")
  set(all_files)
  foreach(layer IN LISTS layers)
    get_target_property(sources ${layer} SOURCES)
    get_target_property(dir ${layer} SOURCE_DIR)
    set(files)
    foreach(src IN LISTS sources)
      if(src MATCHES "\\.(h|cpp)$" AND NOT src MATCHES "_autogen|/moc_|\\.moc$")
        if(NOT IS_ABSOLUTE "${src}")
          set(src "${dir}/${src}")
        endif()
        file(RELATIVE_PATH rel "${CMAKE_SOURCE_DIR}" "${src}")
        list(APPEND files "${rel}")
        list(APPEND all_files "${src}")
      endif()
    endforeach()
    get_property(uses GLOBAL PROPERTY VELMORA_LAYER_USES_${layer})
    string(APPEND content "set(${layer}_USES ${uses})\nset(${layer}_FILES ${files})\n")
  endforeach()
  file(WRITE "${manifest}.new" "${content}")
  configure_file("${manifest}.new" "${manifest}" COPYONLY)

  set(stamp "${CMAKE_BINARY_DIR}/layer-check.stamp")
  add_custom_command(OUTPUT "${stamp}"
    COMMAND ${CMAKE_COMMAND} -DMANIFEST=${manifest} -P ${CMAKE_SOURCE_DIR}/cmake/LayerCheck.cmake
    COMMAND ${CMAKE_COMMAND} -E touch "${stamp}"
    DEPENDS ${all_files} "${manifest}" ${CMAKE_SOURCE_DIR}/cmake/LayerCheck.cmake
    COMMENT "Checking the includes of the layers"
    VERBATIM)
  add_custom_target(LayerCheck DEPENDS "${stamp}")
  foreach(layer IN LISTS layers)
    add_dependencies(${layer} LayerCheck)
  endforeach()
endfunction()
