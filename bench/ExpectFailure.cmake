# Runs a benchmark with a fault injected through its own seam (ZORVANE_BENCH_FAULT) and passes
# only when the benchmark notices: it exits with a non-zero status of its own (not a crash),
# says FAILED on its error output and prints neither a figure nor a verdict.
#   cmake -DFAULT=name -DBENCH=path [-DARGS=a|b] -P ExpectFailure.cmake
string(REPLACE "|" ";" ARGS "${ARGS}")
set(ENV{ZORVANE_BENCH_FAULT} "${FAULT}")
set(ENV{QT_QPA_PLATFORM} "offscreen")
execute_process(COMMAND "${BENCH}" ${ARGS} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err
                TIMEOUT 300)
message("${out}")
message("${err}")
if(NOT status MATCHES "^[0-9]+$")
    message(FATAL_ERROR "the benchmark did not end by itself: ${status}")
endif()
if(status EQUAL 0)
    message(FATAL_ERROR "the benchmark reported success for a measurement that failed")
endif()
if(NOT err MATCHES "FAILED: ")
    message(FATAL_ERROR "the benchmark failed without saying why")
endif()
if(out MATCHES "(^|[ (])met\\)?$|[:(] *met\\)|goal <=[^\n]*: met|[0-9] us  +[0-9.]+x")
    message(FATAL_ERROR "the benchmark printed a verdict or a figure for the failed measurement")
endif()
