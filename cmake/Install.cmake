# cmake --install: the program folder goes to <prefix>/lib/kestrun, as one piece,
# because its programs find their files beside themselves; <prefix>/games (the game) and
# <prefix>/bin (the dictionary and the tools) get relative symbolic links to the
# programs a user starts by name, and <prefix>/share the desktop entries, icons,
# AppStream metadata and manual pages.
include(GNUInstallDirs)
set(KESTRUN_INSTALL_FOLDER lib/kestrun)
# Where the game's command goes, as Debian places games; "bin" for a prefix whose games
# folder is not on the user's PATH (~/.local, say).
set(KESTRUN_INSTALL_GAMESDIR games CACHE STRING
    "Folder under the prefix for the kestrun command (games or bin)")

# Everything the installation takes from the build, for builds that make only that
# (scripts/package.sh, the installation test).
add_custom_target(kestrun_installed)
add_dependencies(kestrun_installed Kestrun Loomvale loomvale-lookup quennel
    kestrun_gnugo_adapter loomvale_dict kestrun_icons)
if(TARGET kestrun-directory)
    add_dependencies(kestrun_installed kestrun-directory)
endif()

install(TARGETS Kestrun Loomvale loomvale-lookup
    RUNTIME DESTINATION ${KESTRUN_INSTALL_FOLDER})
install(TARGETS quennel
    LIBRARY DESTINATION ${KESTRUN_INSTALL_FOLDER} NAMELINK_SKIP)
if(TARGET kestrun-directory)
    install(TARGETS kestrun-directory RUNTIME DESTINATION ${KESTRUN_INSTALL_FOLDER})
    # The directory as a system service: its unit, its options under /etc/default (under
    # <prefix>/etc for a prefix other than /usr), and its manual page. The unit names
    # the installed files, so it is written at install time, for the prefix in use.
    install(FILES ${CMAKE_SOURCE_DIR}/tools/directory/kestrun-directory.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    install(CODE "
        set(prefix \"\${CMAKE_INSTALL_PREFIX}\")
        string(REGEX REPLACE \"/usr/?$\" \"\" base \"\${prefix}\")
        set(sysconf \"\${base}/etc\")
        set(options \"\${sysconf}/default/kestrun-directory\")
        set(program \"\${prefix}/${KESTRUN_INSTALL_FOLDER}/kestrun-directory\")
        set(units \"\$ENV{DESTDIR}\${prefix}/lib/systemd/system\")
        file(READ \"${CMAKE_SOURCE_DIR}/tools/directory/kestrun-directory.service.in\" unit)
        string(REPLACE \"@OPTIONS_FILE@\" \"\${options}\" unit \"\${unit}\")
        string(REPLACE \"@PROGRAM@\" \"\${program}\" unit \"\${unit}\")
        file(MAKE_DIRECTORY \"\${units}\")
        file(WRITE \"\${units}/kestrun-directory.service\" \"\${unit}\")
        message(STATUS \"Installing: \${units}/kestrun-directory.service\")
        # file(INSTALL) puts DESTDIR in front by itself.
        file(INSTALL \"${CMAKE_SOURCE_DIR}/tools/directory/kestrun-directory.default\"
            DESTINATION \"\${sysconf}/default\"
            RENAME kestrun-directory)")
endif()
# The engine launchers: one adapter under the three names of the first-start list.
foreach(name gnugo30 gnugo32 gnugo34)
    install(PROGRAMS $<TARGET_FILE:kestrun_gnugo_adapter>
        DESTINATION ${KESTRUN_INSTALL_FOLDER}/gnugo RENAME ${name})
endforeach()
# The word list exists only when the build could fetch its source.
install(FILES ${KESTRUN_PROGRAM_DIR}/dict.bsd ${KESTRUN_PROGRAM_DIR}/readme.txt
    DESTINATION ${KESTRUN_INSTALL_FOLDER} OPTIONAL)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/doc/ DESTINATION ${KESTRUN_INSTALL_FOLDER}/doc)
install(FILES ${CMAKE_SOURCE_DIR}/desktop/defaults/Kestrun.ini
              ${CMAKE_SOURCE_DIR}/desktop/defaults/Loomvale.ini
    DESTINATION ${KESTRUN_INSTALL_FOLDER})

# Links by the names a Linux user types; relative, so the tree can be moved or packaged.
set(KESTRUN_COMMANDS "${KESTRUN_INSTALL_GAMESDIR}:kestrun:Kestrun"
    "${CMAKE_INSTALL_BINDIR}:loomvale:Loomvale"
    "${CMAKE_INSTALL_BINDIR}:loomvale-lookup:loomvale-lookup")
if(TARGET kestrun-directory)
    list(APPEND KESTRUN_COMMANDS "${CMAKE_INSTALL_BINDIR}:kestrun-directory:kestrun-directory")
endif()
foreach(command ${KESTRUN_COMMANDS})
    string(REPLACE ":" ";" parts ${command})
    list(GET parts 0 folder)
    list(GET parts 1 link)
    list(GET parts 2 program)
    install(CODE "
        set(bin \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${folder}\")
        file(MAKE_DIRECTORY \"\${bin}\")
        file(REMOVE \"\${bin}/${link}\")
        file(CREATE_LINK \"../${KESTRUN_INSTALL_FOLDER}/${program}\" \"\${bin}/${link}\" SYMBOLIC)
        message(STATUS \"Installing: \${bin}/${link} -> ../${KESTRUN_INSTALL_FOLDER}/${program}\")")
endforeach()
# Their manual pages: the game's in section 6, the others' in section 1.
install(FILES ${CMAKE_SOURCE_DIR}/src/app/kestrun.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${CMAKE_SOURCE_DIR}/loomvale/loomvale.1 ${CMAKE_SOURCE_DIR}/loomvale/loomvale-lookup.1
    DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# Menu entries, icons and AppStream metadata (made in desktop/).
install(FILES ${CMAKE_SOURCE_DIR}/desktop/kestrun.desktop ${CMAKE_SOURCE_DIR}/desktop/loomvale.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_BINARY_DIR}/desktop/org.example.kestrun.Kestrun.metainfo.xml
              ${CMAKE_BINARY_DIR}/desktop/org.example.kestrun.Loomvale.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size scalable 48x48 256x256)
    set(extension png)
    if(size STREQUAL scalable)
        set(extension svg)
    endif()
    install(FILES ${CMAKE_BINARY_DIR}/desktop/icons/${size}/kestrun.${extension}
                  ${CMAKE_BINARY_DIR}/desktop/icons/${size}/loomvale.${extension}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}/apps)
endforeach()
