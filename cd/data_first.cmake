# The linker's own layout for a position-independent program, with the writable segment (the
# loader's dynamic section, the addresses it adjusts, the data) moved from the file's end to right
# after the headers, before the code, and the dynamic section first in it. The loader reads the
# dynamic section and adjusts the data before any code of the program runs: laid out this way,
# those reads follow the headers' read and precede the code, so a program started from a CD drive
# is read front to back, with no seek to its end and back.
#   cmake -DLINKER=ld -DOUTPUT=data-first.ld -P data_first.cmake
execute_process(COMMAND ${LINKER} -pie -z separate-code -z combreloc -z pack-relative-relocs --verbose
                OUTPUT_VARIABLE verbose RESULT_VARIABLE status)
string(REGEX MATCH "\n=+\n(.*)\n=+\n" script "${verbose}")
set(script "${CMAKE_MATCH_1}")
set(code_start "  . = ALIGN(CONSTANT (MAXPAGESIZE));\n  .init ")
string(FIND "${script}" "  . = DATA_SEGMENT_ALIGN" data_start)
string(FIND "${script}" "  . = DATA_SEGMENT_END (.);\n" data_end)
string(FIND "${script}" "${code_start}" code)
if(NOT status EQUAL 0 OR data_start LESS 0 OR data_end LESS data_start OR code LESS 0 OR code GREATER data_start)
  message(FATAL_ERROR "${LINKER} gave no layout with a data segment after the code")
endif()
math(EXPR data_length "${data_end} + 28 - ${data_start}")
string(SUBSTRING "${script}" ${data_start} ${data_length} data)
string(SUBSTRING "${script}" 0 ${code} head)
math(EXPR middle_length "${data_start} - ${code}")
string(SUBSTRING "${script}" ${code} ${middle_length} middle)
math(EXPR tail_start "${data_start} + ${data_length}")
string(SUBSTRING "${script}" ${tail_start} -1 tail)
# The dynamic section goes first in the segment: the loader's first look past the headers
# falls right after them, and the system's read-around from there takes in the rest in order.
set(dynamic "  .dynamic        : { *(.dynamic) }\n")
string(FIND "${data}" "${dynamic}" at)
string(FIND "${data}" "\n" after_align)
if(at LESS 0)
  message(FATAL_ERROR "${LINKER} gave no layout with a dynamic section")
endif()
string(REPLACE "${dynamic}" "" data "${data}")
math(EXPR after_align "${after_align} + 1")
string(SUBSTRING "${data}" 0 ${after_align} align)
string(SUBSTRING "${data}" ${after_align} -1 rest)
set(data "${align}${dynamic}${rest}")
# The data end on a page's end: the system clears the rest of the data's last page for the
# zero-filled data that follows, and a page shared by both would be read before anything else,
# from the middle of the file.
set(data_end "    SORT(CONSTRUCTORS)\n  }\n")
string(FIND "${data}" "${data_end}" at)
if(at LESS 0)
  message(FATAL_ERROR "${LINKER} gave no layout with a data section")
endif()
string(REPLACE "${data_end}" "    SORT(CONSTRUCTORS)\n    . = ALIGN(CONSTANT (COMMONPAGESIZE));\n  }\n" data "${data}")
# The data segment begins on the page after the headers, at the same place within its page as
# in the file (as the linker's own scripts move a segment up).
file(WRITE ${OUTPUT} "${head}  . = ALIGN(CONSTANT (MAXPAGESIZE)) + (. & (CONSTANT (MAXPAGESIZE) - 1));\n${data}${middle}${tail}")
