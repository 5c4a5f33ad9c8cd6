/*
 * Builds the usage errors and prints failures as "program: why", passing each message through
 * TerminalMessage along with the user's texts it may contain.
 */
#include "platform/commandline.h"

#include "platform/errors.h"
#include "platform/terminaltext.h"

#include <ostream>

namespace platform {

EUsageError UnknownArgument(const std::string& argument)
{
    return EUsageError("unknown argument \"" + argument + "\"");
}

EUsageError GivenTwice(const std::string& option)
{
    return EUsageError(option + " given twice");
}

EUsageError Missing(const std::string& option)
{
    return EUsageError(option + " is missing");
}

int RefuseCommandLine(std::ostream& err, std::string_view program, const EUsageError& error,
                      const std::vector<std::string>& args, std::string_view usage)
{
    // DisplayText is not applied here, so a refusal ends without an added full stop, unlike the
    // line TellError prints.
    err << program << ": " << TerminalMessage(error.what(), args) << "\n\n" << usage;
    return 2;
}

void TellError(std::ostream& err, std::string_view program, const std::exception& error,
               const std::vector<std::string>& texts)
{
    // The full stop is chosen from the raw message, before its texts are escaped.
    err << program << ": " << TerminalMessage(DisplayText(ErrorMessage(error)), texts) << '\n';
}

}  // namespace platform
