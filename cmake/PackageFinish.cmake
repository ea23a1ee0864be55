# Run by cpack on the staged tree before the Debian package is made of it: what Debian
# asks of a package beyond the installed files. Manual pages are compressed (gzip -9n,
# without names or times, so the package builds the same twice), the package gets its
# changelog and copyright file beside them under share/doc and its lintian overrides,
# and the engine launchers, installed as programs under other names, are stripped as
# the installed targets are.
file(GLOB_RECURSE files "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
set(share "")
foreach(file IN LISTS files)
    if(file MATCHES "/lib/kestrun/gnugo/[^/]+$")
        execute_process(COMMAND strip --remove-section=.comment --remove-section=.note
                                --strip-unneeded "${file}" COMMAND_ERROR_IS_FATAL ANY)
    endif()
    if(file MATCHES "^(.*/share)/man/man[1-9]/[^/]+\\.[1-9]$")
        set(share "${CMAKE_MATCH_1}")
        execute_process(COMMAND gzip -9nf "${file}" COMMAND_ERROR_IS_FATAL ANY)
    endif()
endforeach()
if(share STREQUAL "")
    message(FATAL_ERROR "no manual page in ${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
endif()

if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(epoch "$ENV{SOURCE_DATE_EPOCH}")
else()
    string(TIMESTAMP epoch "%s" UTC)
endif()
execute_process(COMMAND date -u -R -d "@${epoch}" OUTPUT_VARIABLE date
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
set(doc "${share}/doc/${CPACK_PACKAGE_NAME}")
file(MAKE_DIRECTORY "${doc}")
file(WRITE "${doc}/changelog"
    "${CPACK_PACKAGE_NAME} (${CPACK_PACKAGE_VERSION}) unstable; urgency=medium\n\n"
    "  * Release ${CPACK_PACKAGE_VERSION}.\n\n"
    " -- ${CPACK_PACKAGE_CONTACT}  ${date}\n")
execute_process(COMMAND gzip -9nf "${doc}/changelog" COMMAND_ERROR_IS_FATAL ANY)
file(COPY_FILE "${CPACK_KESTRUN_DEBIAN}/copyright" "${doc}/copyright")
# The findings of lintian that the package's layout makes on purpose, with the reason.
set(overrides "${share}/lintian/overrides")
file(MAKE_DIRECTORY "${overrides}")
file(COPY_FILE "${CPACK_KESTRUN_DEBIAN}/lintian-overrides" "${overrides}/${CPACK_PACKAGE_NAME}")
file(CHMOD "${doc}/copyright" "${overrides}/${CPACK_PACKAGE_NAME}"
     FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
