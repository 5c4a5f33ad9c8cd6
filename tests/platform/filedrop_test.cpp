// The names a drop of files brings, as file managers send them.

#include "platform/filedrop.h"

#include <gtest/gtest.h>

namespace {

// Checks that dropped text becomes local paths, one for each line, with comments and blank lines
// skipped. One unusable line empties the whole result: a good URI followed by "some words" gives
// nothing.
TEST(DroppedFiles, LocalFilesFromTheirUrisOrPaths)
{
    using Paths = std::vector<std::string>;
    // Percent escapes are decoded as bytes, so %C5%82 gives the two UTF-8 bytes of "ł"; cut,
    // non-hex and NUL escapes are refused.
    struct Case {
        const char* text;
        Paths paths;
    } const cases[] = {
        {"file:///tmp/a.dyr\r\n", {"/tmp/a.dyr"}},
        {"file:///tmp/d%C5%82ugi%20schemat.dyr", {"/tmp/długi schemat.dyr"}},
        {"file://localhost/tmp/a.dyr\nfile:///tmp/b%2fc.dyr\n", {"/tmp/a.dyr", "/tmp/b/c.dyr"}},
        {"# a comment\r\n\r\nfile:///x%25.dyr\r\n", {"/x%.dyr"}},
        {"/home/ala/my \"best\" view.dyr\n", {"/home/ala/my \"best\" view.dyr"}},
        // Not local files: nothing is taken.
        {"file://otherhost/tmp/a.dyr", {}},
        {"http://example.org/a.dyr", {}},
        {"file:///tmp/a.dyr\nsome words", {}},
        {"file:///tmp/bad%2", {}},
        {"file:///tmp/bad%zz", {}},
        {"file:///tmp/nul%00", {}},
        {"12,5", {}},
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::DroppedFiles(c.text), c.paths) << c.text;
}

}  // namespace
