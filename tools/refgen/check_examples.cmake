# Runs every example of the function reference through TVHOST, each in a
# session of its own with English messages, and compares what it prints with
# what the reference says. EXAMPLES holds one example a line: the statement, a
# tab, the expected output.
file(STRINGS ${EXAMPLES} lines)
set(failed 0)
set(count 0)
foreach(line IN LISTS lines)
  string(FIND "${line}" "\t" tab)
  string(SUBSTRING "${line}" 0 ${tab} statement)
  math(EXPR rest "${tab} + 1")
  string(SUBSTRING "${line}" ${rest} -1 expected)
  execute_process(COMMAND ${TVHOST} --lang en -e "${statement}"
                  WORKING_DIRECTORY ${WORK}
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  string(REGEX REPLACE "\r?\n$" "" out "${out}")
  math(EXPR count "${count} + 1")
  if(NOT rc EQUAL 0 OR NOT out STREQUAL expected)
    message(SEND_ERROR "${statement}: printed '${out}' (status ${rc}) where the reference says "
                       "'${expected}'${err}")
    math(EXPR failed "${failed} + 1")
  endif()
endforeach()
if(count EQUAL 0)
  message(FATAL_ERROR "no examples in ${EXAMPLES}")
endif()
message(STATUS "${count} examples, ${failed} wrong")
