# Runs one program on one fixture directory and compares its standard output
# byte for byte with the directory's `expected` file.
#   PROGRAM   the program to run
#   EMULATOR  what runs it, for a cross build (optional)
#   CASE_DIR  the fixture: `stdin` (optional) is fed to standard input; each
#             line of `args` (optional) is one argument; the program runs in
#             the fixture directory, so arguments name its files.
#   WORK_DIR  where the actual output is kept for inspection
set(arguments "")
if(EXISTS "${CASE_DIR}/args")
  file(STRINGS "${CASE_DIR}/args" arguments)
endif()
set(input "/dev/null")
if(EXISTS "${CASE_DIR}/stdin")
  set(input "${CASE_DIR}/stdin")
endif()
get_filename_component(case_name "${CASE_DIR}" NAME)
set(actual "${WORK_DIR}/${case_name}.actual")
file(MAKE_DIRECTORY "${WORK_DIR}")

execute_process(
  COMMAND ${EMULATOR} "${PROGRAM}" ${arguments}
  WORKING_DIRECTORY "${CASE_DIR}"
  INPUT_FILE "${input}"
  OUTPUT_FILE "${actual}"
  ERROR_VARIABLE errors
  RESULT_VARIABLE status)

if(NOT status STREQUAL "0")
  message(FATAL_ERROR "exit status ${status}, expected 0")
endif()
if(NOT errors STREQUAL "")
  message(FATAL_ERROR "wrote to standard error:\n${errors}")
endif()
execute_process(
  COMMAND "${CMAKE_COMMAND}" -E compare_files "${CASE_DIR}/expected" "${actual}"
  RESULT_VARIABLE differs)
if(differs)
  file(READ "${CASE_DIR}/expected" want HEX)
  file(READ "${actual}" got HEX)
  message(FATAL_ERROR "output differs from ${CASE_DIR}/expected\n want (hex): ${want}\n  got (hex): ${got}")
endif()
