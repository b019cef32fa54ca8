# Build time on a 2-core machine. Precompiled headers: one for the tests
# (GoogleTest and the standard library), one for the Qt widget libraries.
# Each is compiled once per tree by the first target that asks for it and
# reused by the rest, which must share its compile flags: the test programs
# among themselves (executables), the Qt libraries among themselves (static,
# position-independent). A target may define macros the owner does not, as
# long as the precompiled headers never read them; GCC says so
# (-Winvalid-pch) when one does.
option(KORVEN_PCH "Precompile the GoogleTest and Qt headers" ON)

# ccache compiles a unit that uses a precompiled header only with this
# sloppiness; without it every such unit would miss the cache.
if(KORVEN_PCH)
  foreach(lang C CXX)
    if(CMAKE_${lang}_COMPILER_LAUNCHER MATCHES "ccache$")
      set(CMAKE_${lang}_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env
          CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
          ${CMAKE_${lang}_COMPILER_LAUNCHER})
    endif()
  endforeach()
endif()

set(KORVEN_PCH_TEST_HEADERS <gtest/gtest.h> <algorithm> <chrono> <filesystem> <fstream> <functional> <map>
    <memory> <optional> <string> <string_view> <thread> <vector>)
set(KORVEN_PCH_QT_HEADERS <QApplication> <QDialog> <QLabel> <QLineEdit> <QObject> <QPainter> <QPlainTextEdit>
    <QPushButton> <QString> <QTimer> <QWidget> <string> <vector>)

# korven_pch(TARGET KIND): KIND is "test" (a GoogleTest program without
# widgets) or "qt" (a Qt widget library).
function(korven_pch target kind)
  if(NOT KORVEN_PCH)
    return()
  endif()
  # GCC 12 loses the system-header mark of what it reads from a precompiled
  # header, so libstdc++'s known false alarms about inlined copies surface in
  # the tests' own lines; the tests drop those two (the sanitizer tree still
  # checks every copy at run time).
  if(kind STREQUAL "test" AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-array-bounds -Wno-stringop-overflow)
  endif()
  get_property(owner GLOBAL PROPERTY KORVEN_PCH_OWNER_${kind})
  if(owner)
    target_precompile_headers(${target} REUSE_FROM ${owner})
    return()
  endif()
  set_property(GLOBAL PROPERTY KORVEN_PCH_OWNER_${kind} ${target})
  # Clang stamps the headers' times into its precompiled header and refuses
  # it when ccache hands back one built in an earlier tree; the build's own
  # dependencies already rebuild it when a header changes.
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    target_compile_options(${target} PRIVATE "SHELL:-Xclang -fno-pch-timestamp")
  endif()
  if(kind STREQUAL "test")
    target_precompile_headers(${target} PRIVATE ${KORVEN_PCH_TEST_HEADERS})
  else()
    target_precompile_headers(${target} PRIVATE ${KORVEN_PCH_QT_HEADERS})
  endif()
endfunction()

# Every test program korven_test declares, for the suite target below.
function(korven_suite_add target)
  set_property(GLOBAL APPEND PROPERTY KORVEN_SUITE_TARGETS ${target})
endfunction()

# A test program scripts/sanitize.sh does not run, left out of the suite.
function(korven_suite_leave_out target)
  set_property(GLOBAL APPEND PROPERTY KORVEN_SUITE_LEFT_OUT ${target})
endfunction()

# korven_suite: what the sanitizer tree's ctest runs (the test programs and
# what they start), without the programs only a person runs (the window's
# main, the screenshot tool) and without the tests scripts/sanitize.sh
# leaves out.
function(korven_suite_target)
  get_property(targets GLOBAL PROPERTY KORVEN_SUITE_TARGETS)
  get_property(left_out GLOBAL PROPERTY KORVEN_SUITE_LEFT_OUT)
  if(left_out)
    list(REMOVE_ITEM targets ${left_out})
  endif()
  add_custom_target(korven_suite)
  add_dependencies(korven_suite ${targets})
  foreach(extra korvenctl korven-cardsim korvenctl_docs Lexaqua Lexterra)
    if(TARGET ${extra})
      add_dependencies(korven_suite ${extra})
    endif()
  endforeach()
endfunction()
