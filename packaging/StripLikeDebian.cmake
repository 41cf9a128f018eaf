# CPack runs this after installing into its staging folder: strips every ELF file as dh_strip
# does, the symbols and the compiler's .comment and .note sections (CPack's own strip keeps them).
file(GLOB_RECURSE staged LIST_DIRECTORIES false "${CPACK_TEMPORARY_DIRECTORY}/*")
foreach(file IN LISTS staged)
  if(IS_SYMLINK "${file}")
    continue()
  endif()
  file(READ "${file}" magic LIMIT 4 HEX)
  if(NOT magic STREQUAL "7f454c46")
    continue()
  endif()
  set(how --remove-section=.comment --remove-section=.note)
  if(file MATCHES "\\.so(\\.[0-9]+)*$")
    list(APPEND how --strip-unneeded)  # a shared object keeps the symbols it exports
  endif()
  execute_process(COMMAND "${CPACK_TINDREL_STRIP}" ${how} "${file}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()
