// Whether the display a program is to open can be reached, decided before the toolkit would
// end the program on it; and the arguments of a start without any.

#include "platform/startup.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <cstdlib>
#include <map>
#include <optional>

namespace {

// Sets environment variables for the test's duration (nullopt: unset), then puts them back.
class Environment {
public:
    void Set(const char* name, std::optional<std::string> value)
    {
        if (!m_saved.count(name)) {
            const char* old = std::getenv(name);
            m_saved[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    ~Environment()
    {
        for (const auto& [name, value] : m_saved)
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
    }

private:
    std::map<std::string, std::optional<std::string>> m_saved;
};

TEST(DisplayProblem, NamesTheXDisplayThatCannotBeReached)
{
    const char* screen = std::getenv("DISPLAY");
    ASSERT_NE(screen, nullptr) << "the window tests run with a display";
    using V = std::optional<std::string>;
    const struct {
        V display;
        std::string problem;
    } cases[] = {
        {std::string(screen), ""},
        {":777", "cannot open display \":777\""},
        {"", "cannot open display: DISPLAY is not set"},
        {{}, "cannot open display: DISPLAY is not set"},
        {":7\x1b[2J", "cannot open display \":7\\x1b[2J\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.display.value_or("unset"));
        Environment environment;
        environment.Set("DISPLAY", c.display);
        EXPECT_EQ(platform::DisplayProblem(), c.problem);
    }
}

// The connection the check opened is the one the windows get: closing it and opening another
// would let a display with no other client reset in between and refuse the program.
TEST(DisplayReachable, HandsItsConnectionToTheWindows)
{
    ASSERT_TRUE(platform::DisplayReachable("Trasownik"));
    Display* kept = platform::TakeCheckedDisplay();
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(platform::TakeCheckedDisplay(), nullptr) << "handed over once";
    EXPECT_GT(XDisplayWidth(kept, DefaultScreen(kept)), 0);
    XCloseDisplay(kept);
}

TEST(StartArguments, StartWithoutAnyArgumentsGetsTheProgramsName)
{
    char* none[] = {nullptr};
    platform::TStartArguments empty(0, none, "Trasownik");
    EXPECT_TRUE(empty.Options().empty());
    ASSERT_EQ(empty.NameCount(), 1);
    EXPECT_STREQ(empty.NameOnly()[0], "Trasownik");
    EXPECT_EQ(empty.NameOnly()[1], nullptr);

    char name[] = "/cdrom/Software/Trasownik.exe", light[] = "--light", one[] = "1";
    char* given[] = {name, light, one, nullptr};
    platform::TStartArguments full(3, given, "Trasownik");
    EXPECT_EQ(full.Options(), (std::vector<std::string>{"--light", "1"}));
    EXPECT_STREQ(full.NameOnly()[0], name);
    EXPECT_EQ(full.NameOnly()[1], nullptr);
}

}  // namespace
