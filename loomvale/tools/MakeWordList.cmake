# Makes dict.bsd from the fetched CC-CEDICT text when it is newer than the word list
# or the converter, and puts readme.txt beside it. A missing text is not an error:
# the network may be out of reach, and the rest of the suite does not need it.
if(NOT EXISTS "${SOURCE}")
    message(STATUS "Loomvale word list skipped: ${SOURCE} has not been fetched "
                   "(run scripts/fetch-cedict.sh); Loomvale starts without dict.bsd")
    return()
endif()

if(EXISTS "${OUTPUT}" AND "${OUTPUT}" IS_NEWER_THAN "${SOURCE}"
   AND "${OUTPUT}" IS_NEWER_THAN "${CONVERTER}")
    set(fresh TRUE)
endif()
if(NOT fresh)
    execute_process(COMMAND "${CONVERTER}" "${SOURCE}" "${OUTPUT}" RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "Loomvale word list: the converter failed on ${SOURCE}")
    endif()
endif()
configure_file("${README_IN}" "${README_OUT}" COPYONLY)
