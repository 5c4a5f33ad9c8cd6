#pragma once
// Under the leak checker (address sanitizer builds): the OpenGL driver and its helper libraries
// are unloaded when the display closes, and the checker then reports the caches their globals
// held. A program calls KeepLoadedLibraries() before it ends to keep every library loaded so far
// in memory until the process is gone. In other builds it does nothing.

namespace platform {

void KeepLoadedLibraries();

}  // namespace platform
