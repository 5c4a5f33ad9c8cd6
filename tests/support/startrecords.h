#pragma once
// The start recorder (start_recorder.cpp), a stand-in program for start tests: placing copies
// of it and reading what they recorded about their starts. Suites using it define START_RECORDER
// as the recorder's path (see add_start_recorder_to in CMakeLists.txt).

#include "wait.h"

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace testsupport {

struct StartRecord {
    int pid = 0;
    int parentPid = 0;
    int session = 0;
    std::string workingFolder;
    std::string openFiles;              // beyond standard input, output and error
    std::vector<std::string> argv;      // argv[0] and the arguments
};

// The starts recorded so far by the recorder placed at `program`.
inline std::vector<StartRecord> ReadStarts(const std::filesystem::path& program)
{
    std::vector<StartRecord> records;
    std::ifstream in(std::filesystem::path(program) += ".starts");
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> fields;
        std::stringstream split(line);
        std::string field;
        while (std::getline(split, field, '\t'))
            fields.push_back(field);
        if (fields.size() < 6)
            continue;
        StartRecord record;
        record.pid = std::stoi(fields[0]);
        record.parentPid = std::stoi(fields[1]);
        record.session = std::stoi(fields[2]);
        record.workingFolder = fields[3];
        record.openFiles = fields[4];
        record.argv.assign(fields.begin() + 5, fields.end());
        records.push_back(record);
    }
    return records;
}

// Waits up to `timeout` for at least `count` starts, and returns what is there by then.
inline std::vector<StartRecord> WaitForStarts(const std::filesystem::path& program, size_t count,
                                              std::chrono::milliseconds timeout = std::chrono::seconds(10))
{
    std::vector<StartRecord> records;
    WaitFor([&] { return (records = ReadStarts(program)).size() >= count; }, timeout);
    return records;
}

// Puts a copy of the start recorder at `place`, making the folders on the way.
inline void PlaceRecorder(const std::filesystem::path& place)
{
    std::filesystem::create_directories(place.parent_path());
    std::filesystem::copy_file(START_RECORDER, place, std::filesystem::copy_options::overwrite_existing);
}

// Puts a Windows program's first bytes at `place`, runnable by all: a file that exists and may be
// run, but is no program for this system (starting it fails with ENOEXEC).
inline void PlaceWindowsProgram(const std::filesystem::path& place)
{
    static const char header[] = "MZ\x90\0\3\0\0\0\4\0\0\0\xff\xff\0\0\xb8\0\0\0\0\0\0\0@\0PE\0\0L\1";
    std::filesystem::create_directories(place.parent_path());
    std::ofstream(place, std::ios::binary).write(header, sizeof header - 1);
    std::filesystem::permissions(place, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                                            std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                                            std::filesystem::perms::others_exec);
}

}  // namespace testsupport
