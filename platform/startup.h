#pragma once
// What a program checks before its application object exists: the arguments it was started
// with, which may be none at all, and whether the display it is to open can be reached.

#include <string>
#include <vector>

struct _XDisplay;

namespace platform {

// The command line as the program was started, safe also for a start with no arguments at all
// (argc 0, no program name): `programName` then stands in for the missing name.
class TStartArguments {
public:
    TStartArguments(int argc, char** argv, const char* programName);
    TStartArguments(const TStartArguments&) = delete;
    TStartArguments& operator=(const TStartArguments&) = delete;

    // The arguments after the program's name.
    const std::vector<std::string>& Options() const { return m_options; }

    // The program's name alone, as argc and argv for the application object (which reads none of
    // the program's options). The count must outlive the application.
    int& NameCount() { return m_count; }
    char** NameOnly() { return m_values.data(); }

private:
    std::string m_name;
    std::vector<std::string> m_options;
    std::vector<char*> m_values;
    int m_count = 1;
};

// Why the X display named by DISPLAY cannot be reached ("cannot open display \":777\""), or an
// empty text when it can.
std::string DisplayProblem();

// Checks the display before the application object is made: when it cannot be reached, says so
// in one line on standard error ("Program: cannot open display \":777\".") and returns false, and
// the program then ends with status 1 instead of the toolkit ending it.
bool DisplayReachable(const std::string& program);

// The connection DisplayReachable opened (the caller owns it from now on), or nullptr.
_XDisplay* TakeCheckedDisplay();

}  // namespace platform
