/*
 * Cleans up a test's folder, switches the process's current folder and back, and moves whole files
 * in and out as raw bytes. Both destructors collect errors in an error_code, because an exception
 * leaving a destructor would end the test program.
 */
#include "files.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace testsupport {

TempFolder::~TempFolder()
{
    // Tests seal folders and files; open them again so that everything can be removed.
    std::error_code error;
    fs::permissions(m_path, fs::perms::owner_all, fs::perm_options::add, error);
    // The iterator opens a subfolder only when it is incremented, so the permissions added in the
    // body come in time for the descent into it.
    for (auto it = fs::recursive_directory_iterator(m_path, error);
         it != fs::recursive_directory_iterator(); it.increment(error)) {
        if (it->is_directory(error) && !it->is_symlink(error))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, error);
    }
    fs::remove_all(m_path, error);
}

InFolder::InFolder(const fs::path& folder) : m_previous(fs::current_path())
{
    fs::current_path(folder);
}

InFolder::~InFolder()
{
    std::error_code error;
    fs::current_path(m_previous, error);
}

std::vector<std::string> TempFolder::Entries() const
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(m_path))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string PathText(const fs::path& path)
{
    // u8string gives UTF-8 whatever the platform's own encoding, but in char8_t, so the units are
    // copied into a plain string.
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

void WriteFile(const fs::path& path, std::string_view content)
{
    std::ofstream(path, std::ios::binary).write(content.data(), static_cast<std::streamsize>(content.size()));
}

}  // namespace testsupport
