/*
 * Walks the loaded objects and reopens each named one with RTLD_NODELETE, so that later closes
 * leave it mapped.
 */
#include "platform/leakcheck.h"

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <link.h>
#endif

namespace platform {

void KeepLoadedLibraries()
{
#if defined(__SANITIZE_ADDRESS__)
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            if (info->dlpi_name && *info->dlpi_name)
                dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            // Zero continues the walk.
            return 0;
        },
        nullptr);
#endif
}

}  // namespace platform
