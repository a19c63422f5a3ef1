# cmake -DGZIP=... -DINPUT=file -DOUTPUT=file.gz -P Gzip.cmake
# Best compression and no time stamp, so the same input always gives the same file.
execute_process(COMMAND ${GZIP} -9 -n -c INPUT_FILE ${INPUT} OUTPUT_FILE ${OUTPUT}
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  file(REMOVE ${OUTPUT})
  message(FATAL_ERROR "gzip ${INPUT} failed")
endif()
