# The COM port back end's tests, for Windows builds (run under Wine here);
# included by tests/CMakeLists.txt.

# Against a stand-in for the driver at the seam of the Win32 calls.
telvano_test_dir(serial_win32 60)

# On Wine's COM port over a Linux pseudo-terminal: wine_pty_peer.py makes the
# pseudo-terminal, shows it to Wine as COM5, starts the program under Wine and
# plays the other end. Only where the tests run under Wine; one at a time,
# since COM5 is the prefix's one name for it.
if(CMAKE_CROSSCOMPILING_EMULATOR)
  find_package(Python3 COMPONENTS Interpreter)
  if(Python3_Interpreter_FOUND)
    add_executable(serial_win32_pty_tests serial_win32/pty/com_port_pty_test.cpp)
    target_link_libraries(serial_win32_pty_tests PRIVATE telvano_test_support GTest::gtest_main)
    add_test(NAME serial_win32:com_port_pty
             COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/serial_win32/pty/wine_pty_peer.py
                     ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:serial_win32_pty_tests>)
    set_tests_properties(serial_win32:com_port_pty PROPERTIES TIMEOUT 120 RUN_SERIAL TRUE)
  endif()
endif()
