# Run by CPack on the staged files before it packs them: the sections that
# Debian's dh_strip removes besides the symbols (the compilers' .comment and
# .note), which CPack's own strip keeps.
if(NOT IS_DIRECTORY "${CPACK_TEMPORARY_INSTALL_DIRECTORY}" OR NOT CPACK_QUARVEL_STRIP)
  message(FATAL_ERROR "no staging folder or no strip program")
endif()
file(GLOB_RECURSE staged LIST_DIRECTORIES false "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
list(FILTER staged INCLUDE REGEX "/bin/[^/]+$|\\.so$")
foreach(file IN LISTS staged)
  execute_process(COMMAND "${CPACK_QUARVEL_STRIP}" --remove-section=.comment --remove-section=.note
                          "${file}" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "strip failed on ${file}")
  endif()
endforeach()
