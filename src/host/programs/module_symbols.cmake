# Writes the symbols MODULE leaves undefined as a linker's dynamic list, LIST:
#   cmake -DNM=nm -DMODULE=dravel-window.so -DLIST=out.list -P module_symbols.cmake
# Those the program defines it exports; the others (the C library's, SDL's) the
# list names to no effect.
execute_process(COMMAND ${NM} -D --undefined-only --format=just-symbols ${MODULE} OUTPUT_VARIABLE undefined
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${NM} could not read ${MODULE}")
endif()
string(REGEX REPLACE "@[^\n]*" "" undefined "${undefined}")
string(REGEX REPLACE "\n" ";\n" undefined "${undefined}")
file(WRITE ${LIST} "{\n${undefined}};\n")
