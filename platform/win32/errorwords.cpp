#include "platform/errors.h"

#include <cstring>
#include <string>

namespace platform {

const char* SystemErrorWords(int error)
{
    // The C run-time's words are English on every Windows; it calls a number it does not know
    // "Unknown error".
    const char* const words = std::strerror(error);
    return words && std::string_view(words) != "Unknown error" ? words : nullptr;
}

}  // namespace platform
