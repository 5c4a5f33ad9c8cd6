#pragma once
// Window test suites on the small toolkit: real windows under a display (Xvfb), one application
// object for the whole suite. A suite is made in CMake with
//
//   add_ui_test_suite(NAME my_window_tests PROGRAM /cdrom/Software/Trasownik.exe
//                     SOURCES a_test.cpp LIBRARIES my_window_lib)
//
// which links the main program from here (the program path gives the application's title, the
// caption of its error boxes: "Trasownik"), the box watcher (boxes.h), the screen grab and real
// input (screen.h) and the file and child helpers.

#include <functional>

namespace testsupport {

// The program path the application object of the suite is made with (argv[0]).
extern const char* const WindowTestProgram;

// Runs the event loop for `ms` milliseconds.
void RunEventsFor(int ms);

// Runs the event loop until `done` holds; false when `timeoutMs` passed first.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 10000);

// Runs `fn` from inside the menu that the next input opens (a menu bar's, a list's), as soon as
// the menu is open: it has taken the pointer and the keys to itself. Dropped when no menu opens
// within 10 s.
void WhenMenuOpens(std::function<void()> fn);

// A suite fails when any error reached the message loop past every guard, beyond the ones a test
// provoked on purpose and announced here.
void ExpectUnguardedErrors(int count);

}  // namespace testsupport
