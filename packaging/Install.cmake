# cmake --install: the programs in bin, their private libraries and the
# language libraries in lib/korven (found through RPATH $ORIGIN/../lib/korven,
# the language libraries by the program from ../lib/korven), the desktop
# entry, icons and AppStream metainfo, the bash completion and the manual page
# under share, korvenctl's user service under lib/systemd/user.
# Components: korvenctl (the command-line tool with everything it needs),
# korven (the Qt program and its desktop entry), cardsim (the simulated card).
set(KORVEN_PRIVATE_LIBDIR lib/korven)

foreach(program korvenctl korven korven-cardsim)
  if(TARGET ${program})
    set_target_properties(${program} PROPERTIES INSTALL_RPATH "$ORIGIN/../${KORVEN_PRIVATE_LIBDIR}")
  endif()
endforeach()

# Every library one of the programs loads; each finds the others beside it.
set(KORVEN_SHARED_LIBRARIES korven_platform Atorix Cablet Smsvane Grouplex Bookwell Notara Lexaqua Lexterra)
foreach(lib ${KORVEN_SHARED_LIBRARIES})
  if(TARGET ${lib})
    set_target_properties(${lib} PROPERTIES INSTALL_RPATH "$ORIGIN")
    install(TARGETS ${lib} LIBRARY DESTINATION ${KORVEN_PRIVATE_LIBDIR} COMPONENT korvenctl)
  endif()
endforeach()

install(TARGETS korvenctl RUNTIME DESTINATION bin COMPONENT korvenctl)
# The user service that hands new messages to ~/.config/korven/on-message.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/korven-monitor.service DESTINATION lib/systemd/user COMPONENT korvenctl)
install(FILES ${CMAKE_BINARY_DIR}/share/bash-completion/completions/korvenctl
        DESTINATION share/bash-completion/completions COMPONENT korvenctl)
install(FILES ${CMAKE_BINARY_DIR}/share/man/man1/korvenctl.1.gz DESTINATION share/man/man1 COMPONENT korvenctl)

if(TARGET korven)
  install(TARGETS korven RUNTIME DESTINATION bin COMPONENT korven)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/korven.desktop DESTINATION share/applications COMPONENT korven)
  # The program's own icon, drawn at each size the desktops ask for.
  foreach(size ${KORVEN_PROGRAM_ICON_SIZES})
    install(FILES ${CMAKE_BINARY_DIR}/resources/images/program${size}.png
            DESTINATION share/icons/hicolor/${size}x${size}/apps RENAME korven.png COMPONENT korven)
  endforeach()
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/korven.svg DESTINATION share/icons/hicolor/scalable/apps COMPONENT korven)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/org.korven.korven.metainfo.xml
                 ${CMAKE_BINARY_DIR}/packaging/org.korven.korven.metainfo.xml @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/packaging/org.korven.korven.metainfo.xml DESTINATION share/metainfo COMPONENT korven)
endif()

if(TARGET korven-cardsim)
  install(TARGETS korven-cardsim RUNTIME DESTINATION bin COMPONENT cardsim)
endif()

# Each Debian package carries its copyright and changelog (gzip -n: the same
# bytes at every build). The maintainer's address is a setting: the default
# names no real mailbox (.invalid).
set(KORVEN_PACKAGE_MAINTAINER "KORVEN developers <korven@korven.invalid>" CACHE STRING
    "Maintainer of the Debian packages and their changelog")
configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.in ${CMAKE_BINARY_DIR}/packaging/changelog @ONLY)
execute_process(COMMAND gzip -9nc ${CMAKE_BINARY_DIR}/packaging/changelog
                OUTPUT_FILE ${CMAKE_BINARY_DIR}/packaging/changelog.gz COMMAND_ERROR_IS_FATAL ANY)
foreach(package korvenctl:korven cardsim:korven-cardsim)
  string(REPLACE ":" ";" package ${package})
  list(GET package 0 component)
  list(GET package 1 name)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${CMAKE_BINARY_DIR}/packaging/changelog.gz
          DESTINATION share/doc/${name} COMPONENT ${component})
endforeach()

include(${PROJECT_SOURCE_DIR}/packaging/Package.cmake)
