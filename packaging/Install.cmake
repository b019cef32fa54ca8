# cmake --install: the programs in bin, their private libraries and the
# language libraries in lib/korven (found through RPATH $ORIGIN/../lib/korven,
# the language libraries by the program from ../lib/korven), the desktop
# entry and icon, the bash completion and the manual page under share.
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
install(FILES ${CMAKE_BINARY_DIR}/share/bash-completion/completions/korvenctl
        DESTINATION share/bash-completion/completions COMPONENT korvenctl)
install(FILES ${CMAKE_BINARY_DIR}/share/man/man1/korvenctl.1 DESTINATION share/man/man1 COMPONENT korvenctl)

if(TARGET korven)
  install(TARGETS korven RUNTIME DESTINATION bin COMPONENT korven)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/korven.desktop DESTINATION share/applications COMPONENT korven)
  # The program's own icon, drawn at each size.
  foreach(size 16 32 48 64 128 256)
    install(FILES ${CMAKE_BINARY_DIR}/resources/images/program${size}.png
            DESTINATION share/icons/hicolor/${size}x${size}/apps RENAME korven.png COMPONENT korven)
  endforeach()
endif()

if(TARGET korven-cardsim)
  install(TARGETS korven-cardsim RUNTIME DESTINATION bin COMPONENT cardsim)
endif()
