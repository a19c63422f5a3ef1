# cmake -DSCDOC=... -DGZIP=... -DDATE_EPOCH=seconds -DINPUT=page.1.scd -DOUTPUT=page.1
#       -P ManPage.cmake
# Writes the page, dated DATE_EPOCH, and beside it the page gzipped without a time stamp.
set(ENV{SOURCE_DATE_EPOCH} ${DATE_EPOCH})
execute_process(COMMAND ${SCDOC} INPUT_FILE ${INPUT} OUTPUT_FILE ${OUTPUT}
                RESULT_VARIABLE result ERROR_VARIABLE error)
if(NOT result EQUAL 0)
  file(REMOVE ${OUTPUT})
  message(FATAL_ERROR "scdoc ${INPUT}: ${error}")
endif()
execute_process(COMMAND ${GZIP} -9 -n -c INPUT_FILE ${OUTPUT} OUTPUT_FILE ${OUTPUT}.gz
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "gzip ${OUTPUT} failed")
endif()
