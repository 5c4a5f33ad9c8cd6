#pragma once
// Window test suites: real windows under a display (Xvfb), one application object for the whole
// suite. A suite is made in CMake with
//
//   add_window_test_suite(NAME my_window_tests PROGRAM /cdrom/Software/Trasownik.exe
//                         SOURCES a_test.cpp LIBRARIES my_window_lib)
//
// which links the main program from here, the modal-box watcher (modal.h), the screen grab
// (grab.h) and the file and child helpers; the program path gives the application's title, the
// caption of its error boxes ("Trasownik").

namespace testsupport {

// The program path the application object of the suite is made with (argv[0]).
extern const char* const WindowTestProgram;

}  // namespace testsupport
