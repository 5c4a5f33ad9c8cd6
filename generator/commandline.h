#pragma once
// Trasownik without its window: one directive file from the fields of both tabs, for scripts.
//
//   Trasownik --light VC VF VT HC HF HT --sensor VC VF VT HC HF HT --output FILE
//   Trasownik --light random N VF VT HF HT --sensor ... --output FILE
//   Trasownik --check FILE
//
// Each arm's texts are those of a tab, a grid's six or a random scheme's count and region, read
// and built as the window reads and builds them (same decimal separator, same errors, same
// scan). "--output -" writes to standard output. --check reads a directive file ("-" for
// standard input) and describes each arm's scan: steps, grid, ranges and travel.

#include <iosfwd>
#include <string>
#include <vector>

// Usage text printed by --help and after a wrong command line.
extern const char* const CommandLineUsage;

// Runs the command line (the arguments after the program name) and returns the exit status:
// 0 when the file was written (or read, for --check); 1 when a text was refused, writing failed or
// the file does not read, with the message on `err` and no file created or changed; 2 when the
// command line itself is wrong. With ShowProgress (standard error is a terminal), a long build
// shows how far it has come on `err`, in one line that is wiped when it ends.
int RunCommandLine(const std::vector<std::string>& args, char separator, std::ostream& out,
                   std::ostream& err, bool ShowProgress = false);
