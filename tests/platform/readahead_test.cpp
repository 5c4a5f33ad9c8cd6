// Reading a file ahead: afterwards the system's cache holds all of it.

#include "platform/posix/readahead.h"

#include "files.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

using namespace platform;
using testsupport::TempFolder;

namespace {

TEST(ReadAhead, PutsTheWholeFileInTheCache)
{
    TempFolder folder;
    const auto file = folder / "large.bin";
    // Larger than the system reads ahead by itself, and not a whole number of pages.
    std::string content(3 * 1024 * 1024 + 123, '\0');
    for (size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<char>(i * 7 + i / 4096);
    testsupport::WriteFile(file, content);
    if (!testsupport::DropFromCache(file))
        GTEST_SKIP() << "this file system keeps files in memory";

    EXPECT_TRUE(ReadAhead(file.c_str()));
    const testsupport::CachedPages pages = testsupport::InCache(file);
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    EXPECT_EQ(pages.total, (content.size() + page - 1) / page);
    EXPECT_TRUE(pages.All()) << pages.cached << " of " << pages.total << " pages";
    // Only read: the file is as it was.
    EXPECT_EQ(testsupport::ReadFile(file), content);
}

TEST(ReadAhead, SaysWhenTheFileCannotBeOpened)
{
    TempFolder folder;
    EXPECT_FALSE(ReadAhead((folder / "absent").c_str()));
}

}  // namespace
