// The command-line form, run as a real process under real locales.

#include "child.h"
#include "files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace testsupport;

namespace {

class CommandLine : public testing::Test {
protected:
    // Runs Trasownik with the arguments in the given locale, without a display, and with at
    // most `memory` bytes of address space when given.
    static ChildResult Run(const std::string& locale, const std::vector<std::string>& args,
                           rlim_t memory = 0)
    {
        ChildOptions options;
        options.environment = {"LC_ALL=" + locale, "PATH=/usr/bin:/bin"};
        if (memory)
            options.limits = {{RLIMIT_AS, memory}};
        return RunProgram(TRASOWNIK_PATH, args, options);
    }

    static std::vector<std::string> Args(const std::vector<std::string>& light,
                                         const std::vector<std::string>& sensor,
                                         const std::string& output)
    {
        std::vector<std::string> args{"--light"};
        args.insert(args.end(), light.begin(), light.end());
        args.push_back("--sensor");
        args.insert(args.end(), sensor.begin(), sensor.end());
        args.push_back("--output");
        args.push_back(output);
        return args;
    }

    TempFolder folder;
    const std::vector<std::string> grid{"20", "-80", "80", "10", "0", "180"};
};

TEST_F(CommandLine, StartingGridsGiveTheKnownFileInEachLocale)
{
    const ChildResult polish = Run("pl_PL.UTF-8", Args(grid, grid, folder / "pl.dyr"));
    ASSERT_EQ(polish.exitCode, 0) << polish.err;
    const std::string text = ReadFile(folder / "pl.dyr");
    EXPECT_EQ(text.size(), 10207u);
    EXPECT_EQ(text.substr(0, 32), "[Sun]\r\n0,055555556 0,000000000\r\n");

    const ChildResult c = Run("C.UTF-8", Args(grid, grid, "-"));
    ASSERT_EQ(c.exitCode, 0) << c.err;
    std::string expected = text;
    std::replace(expected.begin(), expected.end(), ',', '.');
    EXPECT_EQ(c.out, expected);
}

TEST_F(CommandLine, ReadsTheLocaleSeparatorOnly)
{
    const std::vector<std::string> half{"2", "0,5", "1", "1", "0", "0"};
    const std::vector<std::string> halfPoint{"2", "0.5", "1", "1", "0", "0"};
    EXPECT_EQ(Run("pl_PL.UTF-8", Args(half, grid, "-")).exitCode, 0);
    EXPECT_EQ(Run("C.UTF-8", Args(halfPoint, grid, "-")).exitCode, 0);
    const ChildResult wrong = Run("pl_PL.UTF-8", Args(halfPoint, grid, "-"));
    EXPECT_EQ(wrong.exitCode, 1);
    EXPECT_EQ(wrong.err, "Trasownik: '0.5' is not a valid floating point value.\n");
    EXPECT_EQ(wrong.out, "");
}

TEST_F(CommandLine, ErrorsLeaveFilesAlone)
{
    const fs::path existing = folder / "old.dyr";
    std::ofstream(existing) << "old";
    struct Case {
        const char* what;
        std::vector<std::string> args;
        int status;
        const char* message;
    } cases[] = {
        {"unreadable sensor text", Args(grid, {"20", "-80", "80", "dziesięć", "0", "180"}, existing),
         1, "Trasownik: 'dziesięć' is not a valid floating point value.\n"},
        {"refused count", Args(grid, {"20", "-80", "80", "0,5", "0", "180"}, existing), 1,
         "Trasownik: 'Liczba poziomych' must be from 1 to 2147483520.\n"},
        {"scan beyond memory", Args(grid, {"2e9", "0", "1", "2e9", "0", "1"}, existing), 1,
         "Trasownik: Out of memory.\n"},
        {"missing folder", Args(grid, grid, folder / "no" / "a.dyr"), 1, nullptr},
        {"too few numbers", {"--light", "1", "2", "--output", existing}, 2, nullptr},
        {"unknown option", {"--verbose"}, 2, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ChildResult result = Run("pl_PL.UTF-8", c.args);
        EXPECT_EQ(result.exitCode, c.status);
        if (c.message) {
            EXPECT_EQ(result.err, c.message);
        }
        EXPECT_FALSE(result.err.empty());
        EXPECT_EQ(ReadFile(existing), "old");
    }
    EXPECT_FALSE(fs::exists(folder / "no"));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

TEST_F(CommandLine, ScanBeyondTheAddressSpaceLimit)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's shadow memory needs more address space";
#endif
    // 8 * 10^7 steps need 640 MB: more than the 512 MB the process may map.
    const ChildResult result =
        Run("C.UTF-8", Args({"8000", "-80", "80", "10000", "0", "180"}, grid, folder / "a.dyr"),
            512u << 20);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, "Trasownik: Out of memory.\n");
    EXPECT_FALSE(fs::exists(folder / "a.dyr"));
}

TEST_F(CommandLine, WriteFailureOnStandardOutput)
{
    // Standard output that cannot take the text: /dev/full.
    ChildOptions options;
    options.outputFile = "/dev/full";
    const ChildResult result = RunProgram(TRASOWNIK_PATH, Args(grid, grid, "-"), options);
    EXPECT_TRUE(result.Exited(1)) << result.Describe();
    EXPECT_EQ(result.err, "Trasownik: Stream write error.\n");
}

TEST_F(CommandLine, HelpPrintsTheUsage)
{
    const ChildResult help = Run("C.UTF-8", {"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("--light VC VF VT HC HF HT --sensor VC VF VT HC HF HT --output FILE"),
              std::string::npos);
}

}  // namespace
