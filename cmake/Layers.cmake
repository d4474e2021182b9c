# The program's libraries form layers; a layer may use only the layers it
# names (and what those use). Linking follows the same list, so an upward call
# is a link error, and the include check below makes an upward include a build
# error even where nothing would be linked (inline code, types only).

# velmora_layer(<target> FOLDERS <folder>... [USES <layer>...]): declares an
# existing target a layer. Its folders (relative to the source root) hold its
# files and nothing else: a file belongs to the layer of the deepest folder it
# lies in.
function(velmora_layer target)
  cmake_parse_arguments(ARG "" "" "FOLDERS;USES" ${ARGN})
  if(NOT ARG_FOLDERS)
    message(FATAL_ERROR "velmora_layer(${target}): FOLDERS missing")
  endif()
  set(closure ${ARG_USES})
  foreach(used IN LISTS ARG_USES)
    get_property(used_closure GLOBAL PROPERTY VELMORA_LAYER_USES_${used})
    list(APPEND closure ${used_closure})
  endforeach()
  list(REMOVE_DUPLICATES closure)
  set_property(GLOBAL PROPERTY VELMORA_LAYER_USES_${target} "${closure}")
  set_property(GLOBAL PROPERTY VELMORA_LAYER_FOLDERS_${target} "${ARG_FOLDERS}")
  set_property(GLOBAL APPEND PROPERTY VELMORA_LAYERS ${target})
endfunction()

# Writes the folders of every layer and adds the check that every build runs
# before compiling a layer. A source of a layer's library outside the layer's
# folders is a configuration error: the folder tells the layer.
function(velmora_add_layer_check)
  get_property(layers GLOBAL PROPERTY VELMORA_LAYERS)
  set(manifest "${CMAKE_BINARY_DIR}/layers.cmake")
  set(content "set(LAYER_ROOT \"${CMAKE_SOURCE_DIR}\")\nset(LAYERS ${layers})\n")
  set(all_files)
  foreach(layer IN LISTS layers)
    get_property(folders GLOBAL PROPERTY VELMORA_LAYER_FOLDERS_${layer})
    get_target_property(sources ${layer} SOURCES)
    get_target_property(dir ${layer} SOURCE_DIR)
    foreach(src IN LISTS sources)
      if(src MATCHES "\\.(h|cpp)$" AND NOT src MATCHES "_autogen|/moc_|\\.moc$")
        if(NOT IS_ABSOLUTE "${src}")
          set(src "${dir}/${src}")
        endif()
        file(RELATIVE_PATH rel "${CMAKE_SOURCE_DIR}" "${src}")
        set(inside FALSE)
        foreach(folder IN LISTS folders)
          string(FIND "${rel}" "${folder}/" at)
          if(at EQUAL 0)
            set(inside TRUE)
          endif()
        endforeach()
        if(NOT inside)
          message(FATAL_ERROR "${rel} is built into ${layer} but lies outside its folders (${folders})")
        endif()
        list(APPEND all_files "${src}")
      endif()
    endforeach()
    get_property(uses GLOBAL PROPERTY VELMORA_LAYER_USES_${layer})
    string(APPEND content "set(${layer}_USES ${uses})\nset(${layer}_FOLDERS ${folders})\n")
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
