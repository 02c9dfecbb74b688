# telvano-cli.exe under Wine against the Linux simulator on a pseudo-terminal
# shown to Wine as a COM port (cli_wine_e2e.py); included by
# tests/CMakeLists.txt where the tests run under an emulator. Each case is a
# test of its own, named "cli_wine:CASE".
#
# The simulator is a Linux program, which a Windows build does not make:
# TELVANO_LINUX_SYNTH_SIM names one (scripts/test_windows.sh builds it). The
# cases are there without it too, and fail saying so.
set(TELVANO_LINUX_SYNTH_SIM "" CACHE FILEPATH
    "The Linux synth-sim that the Windows end-to-end tests run telvano-cli.exe against")
find_package(Python3 REQUIRED COMPONENTS Interpreter)
foreach(case dump_single dump_multi write_compare lost_link interrupt write_verify)
  add_test(NAME cli_wine:${case}
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/win32/cli_wine_e2e.py ${case}
                   ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:telvano-cli>
                   "${TELVANO_LINUX_SYNTH_SIM}")
  # A run takes a few seconds; Wine's start and a loaded machine need the rest.
  set_tests_properties(cli_wine:${case} PROPERTIES TIMEOUT 120)
endforeach()
