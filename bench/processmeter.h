#pragma once
// What a process costs, read from /proc: processor time, the display server's process, memory.

#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace processmeter {

// Processor time (user and system) of a process so far, in seconds; -1 when it cannot be read.
inline double ProcessorTime(const std::string& pid)
{
    std::ifstream in("/proc/" + pid + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto close = text.rfind(')');
    if (close == std::string::npos)
        return -1;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    // After the name: state is field 3; utime and stime are fields 14 and 15.
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14)
            utime = std::stoull(field);
        if (i == 15)
            stime = std::stoull(field);
    }
    return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

// The display server of $DISPLAY: the process whose arguments include the display's name
// (Xvfb :99 ..., Xorg :0 ...). Empty when none is found.
inline std::string DisplayServer()
{
    const char* display = std::getenv("DISPLAY");
    if (!display)
        return {};
    std::string name = display;
    if (const auto dot = name.find('.', name.find(':')); dot != std::string::npos)
        name.resize(dot);
    DIR* proc = opendir("/proc");
    std::string found;
    while (dirent* entry = proc ? readdir(proc) : nullptr) {
        const std::string pid = entry->d_name;
        if (pid.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream in("/proc/" + pid + "/cmdline");
        std::string cmdline((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::istringstream args(cmdline);
        std::string program, arg;
        std::getline(args, program, '\0');
        if (program.find('X') == std::string::npos)
            continue;
        while (std::getline(args, arg, '\0'))
            if (arg == name)
                found = pid;
    }
    if (proc)
        closedir(proc);
    return found;
}

// A memory figure of this process from /proc/self/status ("VmHWM": the peak resident size,
// "VmRSS": the resident size now), in MB; -1 when it cannot be read.
inline double MemoryMB(const std::string& key)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.compare(0, key.size() + 1, key + ":") == 0)
            return std::atof(line.c_str() + key.size() + 1) / 1024.0;
    return -1;
}

}  // namespace processmeter
