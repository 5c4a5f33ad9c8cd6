/*
 * Looks up a topic's page and program paths by number and joins them to the base folder.
 */
#include "menu/topics.h"

#include "platform/pathnames.h"

#include <stdexcept>

const TTopic TTopics::Entries[TTopics::Count] = {
    {"Software\\Zoraridaradav\\main.html", "Software\\Zoraridaradav\\Zoraridaradav.exe"},
    {"Software\\Trasownik\\main.html", "Software\\Trasownik\\Trasownik.exe"},
    {"Software\\Wynikator\\main.html", "Software\\Wynikator\\Wynikator.exe"},
};

const TTopics Topics;

const TTopic& TTopics::operator[](int topic) const
{
    // Keeps the index below within 0 to 2: topic 0 would read Entries[-1], topic 4 Entries[3].
    if (topic < 1 || topic > Count)
        throw std::out_of_range("No topic " + std::to_string(topic));
    return Entries[topic - 1];
}

std::string BaseFolderOf(const std::string& currentDirectory)
{
    return platform::IncludeTrailingPathDelimiter(currentDirectory);
}

std::string JoinPath(const std::string& baseFolder, const char* tablePath)
{
    // No separator is added here, so baseFolder must already end in one, as BaseFolderOf's result
    // does.
    return baseFolder + platform::SystemPath(tablePath);
}
