// Whether the display a program is to open can be reached, decided before the toolkit would
// abort on it; and the arguments of a start without any.

#include "platform/startup.h"

#include "files.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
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

TEST(DisplayProblem, FollowsThePlatformTheToolkitWillTake)
{
    // A Wayland compositor's socket that takes connections.
    const testsupport::TempFolder folder;
    const int compositor = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, (folder / "wayland-7").c_str());
    ASSERT_EQ(bind(compositor, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(compositor, 4), 0);
    const char* screen = std::getenv("DISPLAY");
    ASSERT_NE(screen, nullptr) << "the window tests run with a display";
    const std::string x = screen;

    using V = std::optional<std::string>;
    const struct {
        V platform, display, session, wayland;
        std::string problem;
    } cases[] = {
        {{}, x, {}, {}, ""},
        {{}, ":777", {}, {}, "cannot open display \":777\""},
        {{}, "", {}, {}, "cannot open display: DISPLAY is not set"},
        {{}, {}, {}, "wayland-7", "cannot open display: DISPLAY is not set"},
        {{}, ":777", "wayland", "wayland-7", ""},
        {{}, ":777", "wayland", "wayland-8", "cannot open display \":777\""},
        {"xcb", ":777", "wayland", "wayland-7", "cannot open display \":777\""},
        {"wayland", x, {}, "wayland-8", "cannot open Wayland display \"wayland-8\""},
        {"wayland;xcb", x, {}, "wayland-8", ""},
        {"offscreen", ":777", {}, {}, ""},
        {"minimal:enable_fonts", {}, {}, {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "QT_QPA_PLATFORM " << c.platform.value_or("unset") << ", DISPLAY "
                                        << c.display.value_or("unset") << ", XDG_SESSION_TYPE "
                                        << c.session.value_or("unset") << ", WAYLAND_DISPLAY "
                                        << c.wayland.value_or("unset"));
        Environment environment;
        environment.Set("QT_QPA_PLATFORM", c.platform);
        environment.Set("DISPLAY", c.display);
        environment.Set("XDG_SESSION_TYPE", c.session);
        environment.Set("WAYLAND_DISPLAY", c.wayland);
        environment.Set("XDG_RUNTIME_DIR", folder.Path().string());
        environment.Set("XDG_CURRENT_DESKTOP", std::nullopt);
        environment.Set("XDG_SESSION_DESKTOP", std::nullopt);
        EXPECT_EQ(platform::DisplayProblem(), c.problem);
    }
    close(compositor);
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
