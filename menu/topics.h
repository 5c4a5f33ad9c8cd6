#pragma once
// The menu's topic table and how its paths are made: every page and program is named relative
// to the base folder, the folder the menu was started from (the CD's root in normal use).

#include <string>

// One topic: its description page and its program, both relative to the base folder and
// written with backslashes, Windows-style.
struct TTopic {
    const char* PagePath;
    const char* ProgramPath;
};

// The three topics, numbered 1 to 3 as the topic buttons' tags; there is no topic 0.
class TTopics {
public:
    static constexpr int Count = 3;
    // The topic numbered `topic`; raises std::out_of_range for a number outside 1..3.
    const TTopic& operator[](int topic) const;

private:
    static const TTopic Entries[Count];
};

extern const TTopics Topics;

// The start page, shown before any topic is chosen.
inline constexpr const char* StartPagePath = "Software\\main.html";

// The base folder for a current directory: the directory with exactly one separator at its end.
std::string BaseFolderOf(const std::string& currentDirectory);

// The full path of a table path below the base folder: the two joined as they stand, the table
// path's backslashes turned into the system's separator.
std::string JoinPath(const std::string& baseFolder, const char* tablePath);
