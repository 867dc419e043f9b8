# Runs the scan benchmark on a fresh tree of known sizes and checks every
# figure of its summary line. Called with -DBENCH=<binary> -DTREE=<folder>.
file(REMOVE_RECURSE "${TREE}")
file(MAKE_DIRECTORY "${TREE}/sub/empty")
string(REPEAT "x" 100 hundred)
string(REPEAT "x" 300 three_hundred)
string(REPEAT "x" 500 five_hundred)
file(WRITE "${TREE}/a.bin" "${hundred}")
file(WRITE "${TREE}/b.bin" "${three_hundred}")
file(WRITE "${TREE}/sub/c.bin" "${five_hundred}")

execute_process(COMMAND "${BENCH}" "${TREE}" RESULT_VARIABLE rc OUTPUT_VARIABLE out)
file(REMOVE_RECURSE "${TREE}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "exit code ${rc}:\n${out}")
endif()
string(REGEX MATCH "[^\n]*\n?$" last "${out}")
# root, sub, sub/empty; three files; six nodes
if(NOT last MATCHES "^files=3 folders=3 unreadable=0 bytes=900 nodes=6 seconds=[0-9.e-]+\n?$")
  message(FATAL_ERROR "unexpected summary: ${last}")
endif()
