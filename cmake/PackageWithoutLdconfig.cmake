# Run by cpack on each Debian package it made: cpack gives a package with a shared
# library under /usr/lib a postinst and a postrm that run ldconfig. Ours is private (in
# /usr/lib/kestrun, found through the programs' run path, never through the linker's
# cache), so those scripts, when they do nothing else, are taken out and the package is
# made again from the same files.
foreach(package IN LISTS CPACK_PACKAGE_FILES)
    if(NOT package MATCHES "\\.deb$")
        continue()
    endif()
    set(tree "${CPACK_TOPLEVEL_DIRECTORY}/without-ldconfig")
    file(REMOVE_RECURSE "${tree}")
    execute_process(COMMAND dpkg-deb --raw-extract "${package}" "${tree}"
                    COMMAND_ERROR_IS_FATAL ANY)
    set(changed FALSE)
    foreach(script postinst postrm)
        set(path "${tree}/DEBIAN/${script}")
        if(NOT EXISTS "${path}")
            continue()
        endif()
        file(READ "${path}" text)
        # What is left without the shell's boilerplate and the ldconfig call.
        string(REGEX REPLACE "#![^\n]*\n|set -e\n|if \\[ \"\\$1\" = \"[a-z]+\" \\]; then\n|\tldconfig\n|fi\n|[ \t\n]" ""
               rest "${text}")
        if(rest STREQUAL "")
            file(REMOVE "${path}")
            set(changed TRUE)
        endif()
    endforeach()
    if(changed)
        execute_process(COMMAND dpkg-deb --root-owner-group -Zgzip --build "${tree}" "${package}"
                        OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
    endif()
    file(REMOVE_RECURSE "${tree}")
endforeach()
