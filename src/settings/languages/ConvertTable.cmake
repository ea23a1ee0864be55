# cmake -DIN=<utf-8 table> -DOUT=<resource file> -DENCODING=<iconv name> -P ConvertTable.cmake
# The tables are kept as UTF-8 text with LF line ends; the program carries them with CR LF
# line ends in their own code pages. A character the code page cannot hold fails the build.
file(READ "${IN}" text)
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE "${OUT}.crlf" "${text}")
execute_process(COMMAND iconv -f UTF-8 -t "${ENCODING}" "${OUT}.crlf"
    OUTPUT_FILE "${OUT}"
    RESULT_VARIABLE result)
file(REMOVE "${OUT}.crlf")
if(NOT result EQUAL 0)
    file(REMOVE "${OUT}")
    message(FATAL_ERROR "${IN} cannot be written in ${ENCODING}")
endif()
