# Resources: report templates are stored readable under src/resources/templates/*.xml and
# compressed with gzip at build time, then embedded under :/templates/<NAME>.
# Everything listed in src/resources/*.qrc is embedded as it is.
file(GLOB ZENTAVOR_RESOURCE_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/resources/*.qrc)

function(zentavor_add_templates target)
  file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/resources/templates/*.xml)
  if(NOT _sources)
    return()
  endif()
  set(_gz_dir ${CMAKE_BINARY_DIR}/templates)
  set(_outs)
  foreach(_src ${_sources})
    get_filename_component(_name ${_src} NAME_WE)
    set(_out ${_gz_dir}/${_name})
    add_custom_command(OUTPUT ${_out}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${_gz_dir}
      COMMAND sh -c "gzip -9 -n -c '${_src}' > '${_out}'"
      DEPENDS ${_src} VERBATIM)
    list(APPEND _outs ${_out})
  endforeach()
  qt_add_resources(${target} "zentavor_templates" PREFIX "/templates" BASE ${_gz_dir} FILES ${_outs})
endfunction()
