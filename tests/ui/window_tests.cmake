# The window's tests, one file beside each view they try, in one program
# (the Linux build and the Windows build under wine both make it).
set(HALVESK_WINDOW_TESTS
  tests/ui/principal_test.cpp
  tests/ui/file_commands_test.cpp
  tests/ui/recovery_view_test.cpp
  tests/ui/cue_panel_test.cpp
  tests/ui/cue_commands_test.cpp
  tests/ui/timeline_test.cpp
  tests/ui/commands_view_test.cpp
  tests/ui/status_view_test.cpp
  tests/ui/uses_problems_view_test.cpp
  tests/ui/sounds_view_test.cpp
  tests/ui/bank_view_test.cpp
  tests/ui/preview_test.cpp
  tests/ui/game_comparison_view_test.cpp
  tests/ui/prompts_test.cpp
  tests/ui/views_test.cpp
  tests/support/qt_main.cpp
  tests/support/temp_dir.cpp
  tests/support/level_fixture.cpp
  tests/support/cue_level.cpp)
list(TRANSFORM HALVESK_WINDOW_TESTS PREPEND ${CMAKE_SOURCE_DIR}/)
