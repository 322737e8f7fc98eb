# Run by CPack once the game is staged: strips the binary as Debian's own tools do, debug
# symbols and the compiler's notes both.
find_program(STRIP strip REQUIRED)
file(GLOB_RECURSE binaries "${CPACK_TEMPORARY_DIRECTORY}/*/games/velmora" "${CPACK_TEMPORARY_DIRECTORY}/*/bin/velmora")
if(NOT binaries)
  message(FATAL_ERROR "no velmora binary staged under ${CPACK_TEMPORARY_DIRECTORY}")
endif()
foreach(binary IN LISTS binaries)
  execute_process(COMMAND ${STRIP} --remove-section=.comment --remove-section=.note --strip-unneeded "${binary}"
    COMMAND_ERROR_IS_FATAL ANY)
endforeach()
