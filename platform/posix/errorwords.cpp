/*
 * Gives glibc's untranslated description of an error number, null when unknown.
 */
#include "platform/errors.h"

#include <cstring>

namespace platform {

const char* SystemErrorWords(int error)
{
    return strerrordesc_np(error);
}

}  // namespace platform
