#pragma once
// What the programs' command lines share: the refusal of a wrong one, in the same words and the
// same form, and the one line that tells why a command failed.

#include <exception>
#include <iosfwd>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A command line that cannot be followed; its message says why.
class EUsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The refusals every program's options can meet: `unknown argument "--bogus"` (an argument is
// quoted between double quotes, as the usage texts quote), `--size given twice`, `--output is
// missing`.
EUsageError UnknownArgument(const std::string& argument);
EUsageError GivenTwice(const std::string& option);
EUsageError Missing(const std::string& option);

// Refuses the command line: "Program: why" (the arguments in it escaped for the terminal), an
// empty line and the usage on `err`. The exit status of a wrong command line, 2.
int RefuseCommandLine(std::ostream& err, std::string_view program, const EUsageError& error,
                      const std::vector<std::string>& args, std::string_view usage);

// Tells why a command failed in one line, "Program: Cannot create file a.dyr.": the message as
// the error display shows it, the user's texts in it escaped for the terminal.
void TellError(std::ostream& err, std::string_view program, const std::exception& error,
               const std::vector<std::string>& texts);

}  // namespace platform
