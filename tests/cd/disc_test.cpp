// The disc as a visitor's computer sees it: the image unpacked, mounted read-only at
// /media/LUMIDOR in a private mount namespace where GLU, the small toolkit, the HTML engine and
// every library the disc carries are hidden from the system (visitor.sh), and the programs run
// there as the unprivileged user. Needs root (to make the namespace) and a
// display; elsewhere the tests are skipped.

#include "child.h"
#include "files.h"
#include "wait.h"
#include "xclient.h"

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using testsupport::ChildOptions;
using testsupport::ChildResult;
using testsupport::RunProgram;
using testsupport::StartProgram;
using testsupport::XClient;
using testsupport::XWindow;
using testsupport::TempFolder;
using testsupport::WaitFor;

namespace {

constexpr const char* DiscMount = "/media/LUMIDOR";
constexpr auto StartTimeout = std::chrono::seconds(90);

// The image unpacked into a temporary folder, as the disc's files.
class Disc : public testing::Test {
protected:
    void SetUp() override
    {
        if (geteuid() != 0)
            GTEST_SKIP() << "a private mount namespace needs root";
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "no display";
        const ChildResult unpacked =
            RunProgram(XORRISO, {"-osirrox", "on", "-indev", CD_IMAGE, "-extract", "/", (Temp / "disc").string()});
        ASSERT_TRUE(unpacked.Exited(0)) << unpacked.Describe();
    }

    // The command's arguments run as the visitor in the disc's root.
    std::vector<std::string> OnDisc(const std::vector<std::string>& command) const
    {
        std::vector<std::string> args = {"-m", "--propagation", "private", VISITOR_SCRIPT, (Temp / "disc").string()};
        args.insert(args.end(), command.begin(), command.end());
        return args;
    }

    // `environment` adds to the test's own ("NAME=value").
    ChildResult RunOnDisc(const std::vector<std::string>& command, const std::vector<std::string>& environment = {}) const
    {
        ChildOptions options;
        options.timeout = StartTimeout;
        if (!environment.empty()) {
            for (char** variable = environ; *variable; ++variable)
                options.environment.push_back(*variable);
            options.environment.insert(options.environment.end(), environment.begin(), environment.end());
        }
        return RunProgram(UNSHARE, OnDisc(command), options);
    }

    TempFolder Temp;
};

// Library names (as the loader asks for them) in one of the disc's reviewed lists.
bool Listed(const char* list, const std::string& soname)
{
    std::ifstream names(list);
    std::string line;
    while (std::getline(names, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        if (soname == line + ".so" || soname.rfind(line + ".so.", 0) == 0)
            return true;
    }
    return false;
}

// Whether the host provides the library: the desktop's base.
bool HostProvides(const std::string& soname)
{
    return Listed(HOST_LIST, soname);
}

TEST_F(Disc, EveryProgramAndLibraryFindsItsLibrariesOnTheDiscOrInTheHostsBase)
{
    // Each ELF file on the disc through the loader, with LD_LIBRARY_PATH naming a folder of empty
    // files under the disc's library names: the disc's own run paths must come first.
    const ChildResult listed = RunOnDisc({"bash", "-c", R"sh(
        mkdir "$HOME/trap"
        for library in lib/*.so*; do : > "$HOME/trap/${library##*/}"; done
        export LD_LIBRARY_PATH=$HOME/trap
        find . -type f | sort | while read -r file; do
            [ "$(head -c 4 "$file")" = $'\x7fELF' ] || continue
            echo "== $file"
            ldd "$file" 2>&1
        done)sh"});
    ASSERT_TRUE(listed.Exited(0)) << listed.Describe();

    const std::regex resolved(R"(^\s+(\S+) => (.*) \(0x[0-9a-f]+\)$)");
    std::istringstream lines(listed.out);
    std::string line, file;
    std::set<std::string> files;
    while (std::getline(lines, line)) {
        if (line.rfind("== ", 0) == 0) {
            file = line.substr(3);
            files.insert(file);
            continue;
        }
        std::smatch match;
        if (line.find("linux-vdso") != std::string::npos || line.find("ld-linux-x86-64.so.2 (") != std::string::npos)
            continue;
        if (line.find("statically linked") != std::string::npos)  // needs no library at all
            continue;
        if (!std::regex_match(line, match, resolved)) {
            ADD_FAILURE() << file << ": " << line;
            continue;
        }
        const std::string name = match[1], path = fs::path(match[2].str()).lexically_normal();
        if (path.rfind(std::string(DiscMount) + "/lib/", 0) != 0) {
            EXPECT_TRUE(HostProvides(name))
                << file << " loads " << path << ", neither on the disc nor the host's";
        }
    }
    EXPECT_TRUE(files.count("./cdmenu") && files.count("./Software/Trasownik/Trasownik") &&
                files.count("./Software/Zoraridaradav/Zoraridaradav"))
        << listed.out;
}

TEST_F(Disc, ZoraridaradavDrawsTheApparatusAsTheSystemInstallDoes)
{
    TempFolder out;
    ASSERT_EQ(chmod(out.Path().c_str(), 0777), 0);
    const ChildResult drawn = RunOnDisc({"Software/Zoraridaradav/Zoraridaradav", "--snapshot", (out / "disc.bmp").string()});
    ASSERT_TRUE(drawn.Exited(0)) << drawn.Describe();
    const ChildResult reference = RunProgram(VIEWER, {"--snapshot", (out / "system.bmp").string()});
    ASSERT_TRUE(reference.Exited(0)) << reference.Describe();

    const std::string picture = testsupport::ReadFile(out / "disc.bmp");
    ASSERT_GT(picture.size(), 54u);
    EXPECT_NE(picture.find_first_not_of(picture[60], 54), std::string::npos) << "a picture of one colour";
    EXPECT_TRUE(picture == testsupport::ReadFile(out / "system.bmp"));
}

// How many pixels of the image are dark.
int DarkPixels(const testsupport::ScreenImage& image)
{
    return int(std::count_if(image.pixels.begin(), image.pixels.end(), [](std::uint32_t pixel) {
        return (pixel >> 16) < 0x60 && ((pixel >> 8) & 0xff) < 0x60 && (pixel & 0xff) < 0x60;
    }));
}

// Processes of the unprivileged user started from this program file (as the process's own mount
// namespace names it).
std::vector<pid_t> ProcessesOf(const std::string& program)
{
    std::vector<pid_t> found;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        struct stat info;
        std::error_code error;
        if (stat(entry.path().c_str(), &info) != 0 || info.st_uid != 65534)
            continue;
        if (fs::read_symlink(entry.path() / "exe", error) == program)
            found.push_back(std::stoi(name));
    }
    return found;
}

// The start page in the menu's view (233, 0, 440 x 389): its background over most of the view
// and the heading's rule in its exact colour. A view the engine left empty fails here.
void ExpectStartPage(const XClient& screen, const XWindow& window)
{
    const int viewX = window.x + 233, viewY = window.y;
    int background = 0, rule = 0;
    const bool shown = WaitFor(
        [&] {
            background = screen.Grab(viewX, viewY, 440, 389).Count(0xf4f6f8);
            rule = screen.Grab(viewX, viewY, 440, 60).Count(0x12406e);
            return background > 440 * 389 / 3 && rule > 300;
        },
        StartTimeout);
    EXPECT_TRUE(shown) << "page background " << background << " pixels, heading rule " << rule;
}

// Started as the desktop starts a disc, by its autostart file.
TEST_F(Disc, AutostartShowsTheMenusStartPageAndTheMenuStartsTheDiscsTrasownik)
{
    XClient screen;
    ASSERT_TRUE(screen.Open());
    ChildOptions options;
    options.timeout = std::chrono::minutes(3);
    testsupport::ChildProcess autorun = StartProgram(UNSHARE, OnDisc({"./autorun.sh"}), options);

    const std::string cdmenu = std::string(DiscMount) + "/cdmenu";
    XWindow menu;
    ASSERT_TRUE(WaitFor([&] { return bool(menu = screen.FindWindow("CD-ROM Content", ProcessesOf(cdmenu))); },
                        StartTimeout))
        << "no menu window: " << (kill(autorun.Pid(), SIGKILL), autorun.Wait().Describe());

    ExpectStartPage(screen, menu);

    // "Schematy pomiarowe" (7, 72), then "URUCHOM >>" (528, 397) once it is armed (dark text).
    screen.Click(menu.x + 7 + 108, menu.y + 72 + 28);
    EXPECT_TRUE(WaitFor([&] { return DarkPixels(screen.Grab(menu.x + 528, menu.y + 397, 137, 33)) > 20; },
                        StartTimeout));
    screen.Click(menu.x + 528 + 68, menu.y + 397 + 16);

    // The disc's own Trasownik, running as the visitor, shows its window.
    const std::string trasownik = std::string(DiscMount) + "/Software/Trasownik/Trasownik";
    std::vector<pid_t> started;
    ASSERT_TRUE(WaitFor([&] { return !(started = ProcessesOf(trasownik)).empty(); }, StartTimeout));
    ASSERT_EQ(started.size(), 1u);
    EXPECT_TRUE(WaitFor([&] { return bool(screen.FindWindow("Generator Przebiegów", started)); }, StartTimeout));
    kill(started[0], SIGTERM);

    // Closing the menu ends the autostart file without a message.
    screen.Close(menu.id);
    const ChildResult ended = autorun.Wait();
    EXPECT_TRUE(ended.Exited(0)) << ended.Describe();
}

// On a computer without some of the host's libraries, the autostart file names each missing one
// once, with every program on the disc that needs it, and starts nothing. libX11 is needed by
// every program; libGLX by both 3D programs (through libGL, or directly).
TEST_F(Disc, AutostartListsEveryLibraryTheComputerLacksForEveryProgram)
{
    const ChildResult result = RunOnDisc({"./autorun.sh"}, {"VISITOR_HIDES=libX11 libGLX"});
    EXPECT_TRUE(result.Exited(1)) << result.Describe();
    EXPECT_NE(result.err.find("This computer lacks libraries that the disc's programs need"), std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find("\nlibX11.so.6 (cdmenu, Zoraridaradav, Trasownik)\n"), std::string::npos) << result.err;
    EXPECT_TRUE(std::regex_search(result.err, std::regex(R"(\nlibGLX\.so\.0 \((cdmenu, )?Zoraridaradav, Trasownik\)\n)")))
        << result.err;
    // Nothing else is missing, and nothing is named twice.
    std::istringstream lines(result.err);
    std::string line;
    int named = 0;
    while (std::getline(lines, line))
        named += std::regex_match(line, std::regex(R"(\S+\.so(\.\d+)* \(.*\))"));
    EXPECT_EQ(named, 2) << result.err;
    EXPECT_TRUE(ProcessesOf(std::string(DiscMount) + "/cdmenu").empty());
}

// Without OpenGL only the 3D programs cannot run: the autostart file says so and starts the menu,
// whose pages need none of it. The dialog programs' libraries are hidden too, so that the words
// go to the terminal instead of a box waiting for a click.
TEST_F(Disc, AutostartWithoutOpenGLNamesTheProgramsThatCannotRunAndStartsTheMenu)
{
    XClient screen;
    ASSERT_TRUE(screen.Open());
    ChildOptions options;
    options.timeout = std::chrono::minutes(3);
    for (char** variable = environ; *variable; ++variable)
        options.environment.push_back(*variable);
    options.environment.push_back("VISITOR_HIDES=libGLX libXaw libXt libgtk-3 libQt5Widgets");
    testsupport::ChildProcess autorun = StartProgram(UNSHARE, OnDisc({"./autorun.sh"}), options);

    XWindow menu;
    ASSERT_TRUE(WaitFor(
        [&] { return bool(menu = screen.FindWindow("CD-ROM Content", ProcessesOf(std::string(DiscMount) + "/cdmenu"))); },
        StartTimeout))
        << "no menu window: " << (kill(autorun.Pid(), SIGKILL), autorun.Wait().Describe());
    screen.Close(menu.id);
    const ChildResult ended = autorun.Wait();
    EXPECT_TRUE(ended.Exited(0)) << ended.Describe();
    EXPECT_NE(ended.err.find("\nlibGLX.so.0 (Zoraridaradav, Trasownik)\n"), std::string::npos) << ended.err;
    EXPECT_NE(ended.err.find("\nThe disc's menu starts, but these programs cannot be run from it here.\n"),
              std::string::npos)
        << ended.err;
}

// The autostart file at the disc's root, on a computer that cannot run the disc: it ends with a
// message in plain words on the terminal (no display here, so no dialog). `uname` and `getconf`
// are stand-ins that describe the computer.
TEST(Autostart, SaysWhyTheComputerCannotRunTheDisc)
{
    const struct {
        const char* machine;
        const char* glibc;  // what getconf GNU_LIBC_VERSION says; empty: another C library
        const char* display;  // one no server answers, so that the words come on standard error
        const char* message;
    } cases[] = {
        {"aarch64", "glibc 2.36", ":nowhere", "64-bit x86 (x86-64) computers; this computer is \"aarch64\""},
        {"x86_64", "glibc 2.31", ":nowhere", "glibc) 2.36 or newer; this system has 2.31."},
        {"x86_64", "", ":nowhere", "glibc) 2.36 or newer; this system has another C library."},
        {"x86_64", "glibc 2.36", "", "need an X11 desktop (or XWayland in a Wayland session)"},
    };
    for (const auto& c : cases) {
        TempFolder bin;
        testsupport::WriteFile(bin / "uname", std::string("#!/bin/sh\necho ") + c.machine + "\n");
        testsupport::WriteFile(bin / "getconf", std::string("#!/bin/sh\necho '") + c.glibc + "'\n");
        fs::permissions(bin / "uname", fs::perms::owner_all);
        fs::permissions(bin / "getconf", fs::perms::owner_all);
        ChildOptions options;
        options.environment = {"PATH=" + bin.Path().string() + ":/usr/bin:/bin", std::string("DISPLAY=") + c.display,
                               "HOME=" + bin.Path().string()};
        const ChildResult result = RunProgram(std::string(STAGED_CD) + "/autorun.sh", {}, options);
        EXPECT_TRUE(result.Exited(1)) << c.machine << " " << c.glibc << ": " << result.Describe();
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    }
}

// A disc whose menu is a stand-in script: it writes seven lines to its error output, then ends
// with MENU_STATUS, or waits to be killed when that is "wait".
class AutostartRun : public testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directory(Disc);
        fs::create_directory(Temporary);
        fs::copy_file(std::string(STAGED_CD) + "/autorun.sh", Disc / "autorun.sh");
        testsupport::WriteFile(Disc / "cdmenu", R"sh(#!/bin/sh
for i in 1 2 3 4 5 6 7; do echo "menu line $i" >&2; done
echo $$ > menu.pid
[ "$MENU_STATUS" = wait ] && exec sleep 60
exit "$MENU_STATUS"
)sh");
        fs::permissions(Disc / "cdmenu", fs::perms::owner_all);
    }

    testsupport::ChildProcess Start(const std::string& menuStatus) const
    {
        ChildOptions options;
        options.environment = {"PATH=/usr/bin:/bin", "DISPLAY=:nowhere", "HOME=" + Temp.Path().string(),
                               "TMPDIR=" + Temporary.string(), "MENU_STATUS=" + menuStatus};
        options.timeout = std::chrono::seconds(20);
        return StartProgram((Disc / "autorun.sh").string(), {}, options);
    }

    // The menu's process, once it has started.
    pid_t Menu() const
    {
        pid_t pid = 0;
        WaitFor([&] { return (pid = std::atoi(testsupport::ReadFile(Disc / "menu.pid").c_str())) > 0; },
                std::chrono::seconds(10));
        return pid;
    }

    TempFolder Temp;
    const fs::path Disc = Temp / "disc", Temporary = Temp / "tmp";
};

// The menu's last lines of error output are shown when it ends with an error; nothing is kept.
TEST_F(AutostartRun, ShowsTheMenusLastErrorLinesAndKeepsNoFile)
{
    const ChildResult failed = Start("3").Wait();
    EXPECT_TRUE(failed.Exited(3)) << failed.Describe();
    EXPECT_NE(failed.err.find("The disc's menu ended with an error (3):\nmenu line 3\nmenu line 4\nmenu line 5\n"
                              "menu line 6\nmenu line 7\n"),
              std::string::npos)
        << failed.err;
    EXPECT_EQ(failed.err.find("menu line 2"), std::string::npos) << failed.err;
    EXPECT_TRUE(fs::is_empty(Temporary));

    const ChildResult ended = Start("0").Wait();
    EXPECT_TRUE(ended.Exited(0)) << ended.Describe();
    EXPECT_EQ(ended.err, "");
    EXPECT_TRUE(fs::is_empty(Temporary));
}

// Killed while the menu runs, it leaves no file: by a signal to it alone (a process manager), or
// to it and the menu (the session ends, Ctrl+C in the terminal).
TEST_F(AutostartRun, LeavesNoTemporaryFileWhenKilled)
{
    const struct {
        int signal;
        bool menuToo;
    } cases[] = {{SIGTERM, false}, {SIGKILL, false}, {SIGHUP, true}, {SIGINT, true}, {SIGTERM, true}};
    for (const auto& c : cases) {
        testsupport::ChildProcess autorun = Start("wait");
        const pid_t menu = Menu();
        ASSERT_GT(menu, 0) << "signal " << c.signal;
        kill(autorun.Pid(), c.signal);
        if (c.menuToo)
            kill(menu, c.signal);
        const ChildResult ended = autorun.Wait();
        EXPECT_FALSE(ended.timedOut) << "signal " << c.signal;
        kill(menu, SIGKILL);
        fs::remove(Disc / "menu.pid");
        EXPECT_TRUE(fs::is_empty(Temporary)) << "signal " << c.signal << (c.menuToo ? " to both" : "");
    }
}

// A visitor who opens the disc on another system finds at its root a note, in Polish and English,
// of what the disc needs: the same C library as the autostart file asks for; in a form every
// system's text viewer reads (UTF-8 with a byte order mark, CRLF line ends).
TEST(DiscNote, SaysAtTheDiscsRootWhatTheDiscNeeds)
{
    TempFolder out;
    const ChildResult extracted =
        RunProgram(XORRISO, {"-osirrox", "on", "-indev", CD_IMAGE, "-extract", "/README.txt", (out / "README.txt").string()});
    ASSERT_TRUE(extracted.Exited(0)) << extracted.Describe();
    const std::string note = testsupport::ReadFile(out / "README.txt");
    ASSERT_EQ(note.rfind("\xef\xbb\xbf", 0), 0u) << "no byte order mark";
    size_t lines = 0;
    for (size_t end = note.find("\r\n"); end != std::string::npos; end = note.find("\r\n", end + 2))
        ++lines;
    EXPECT_GT(lines, 10u);
    EXPECT_EQ(std::count(note.begin(), note.end(), '\n'), lines) << "a line end without its CR";
    EXPECT_EQ(std::count(note.begin(), note.end(), '\r'), lines) << "a CR alone";
    EXPECT_NE(note.find("PO POLSKU"), std::string::npos);
    EXPECT_NE(note.find("IN ENGLISH"), std::string::npos);

    const std::string autorun = testsupport::ReadFile(std::string(STAGED_CD) + "/autorun.sh");
    std::smatch glibc;
    ASSERT_TRUE(std::regex_search(autorun, glibc, std::regex("\nneeded_glibc=([0-9.]+)\n")));
    EXPECT_NE(note.find("(glibc) " + glibc[1].str() + " lub nowszą"), std::string::npos);
    EXPECT_NE(note.find("(glibc) " + glibc[1].str() + " or newer"), std::string::npos);
}

// The disc's programs, as staged, and each as it was built.
struct DiscProgram {
    const char* path;  // from the disc's root
    const char* built;
};
const DiscProgram DiscPrograms[] = {
    {"cdmenu", MENU_PROGRAM},
    {"Software/Zoraridaradav/Zoraridaradav", VIEWER},
    {"Software/Trasownik/Trasownik", GENERATOR_PROGRAM},
};

std::string Readelf(const std::string& option, const std::string& file)
{
    const ChildResult shown = RunProgram("/bin/sh", {"-c", "LC_ALL=C readelf -W " + option + " \"$1\"", "-", file});
    EXPECT_TRUE(shown.Exited(0)) << shown.Describe();
    return shown.out;
}

// A program on the disc is its built file less what nothing reads at run time (debugging
// information, symbol tables), laid out as the linker laid it: the loader's tables where the
// loader reads them with the rest, not moved to the file's end (from a CD drive, two seeks more
// at each start). Its run path names the disc's lib/ folder, as DT_RPATH.
TEST(DiscPrograms, AreTheirBuiltFilesLessTheirSymbols)
{
    for (const DiscProgram& program : DiscPrograms) {
        SCOPED_TRACE(program.path);
        const std::string staged = std::string(STAGED_CD) + "/" + program.path;
        ASSERT_TRUE(fs::is_regular_file(staged));
        EXPECT_LT(fs::file_size(staged), fs::file_size(program.built));
        EXPECT_EQ(Readelf("--program-headers", staged), Readelf("--program-headers", program.built));
        const std::string sections = Readelf("--section-headers", staged);
        EXPECT_EQ(sections.find(".symtab"), std::string::npos);
        EXPECT_EQ(sections.find(".debug"), std::string::npos);
        const std::string toLib =
            fs::path("lib").lexically_relative(fs::path(program.path).parent_path()).string();
        EXPECT_NE(Readelf("--dynamic", staged).find("Library rpath: [$ORIGIN/" + toLib + "]"), std::string::npos)
            << toLib;
    }
}

// Each program reads its whole file before anything else of it runs, front to back in one pass:
// started from the simulated CD drive (cd_drive, fast here) without a display, it ends at once,
// and the drive's log shows every byte of the program's file read, each read going on where the
// last one ended. The system reads the program's headers, the loader its dynamic section and the
// data it adjusts, then the program reads the rest: with the data laid out before the code, none
// of them jumps to the file's end and back (from a drive, some 100 ms a jump).
TEST(DiscPrograms, ReadTheirWholeFileAtStartInOnePass)
{
    if (geteuid() != 0 || access("/dev/fuse", R_OK | W_OK) != 0)
        GTEST_SKIP() << "the simulated CD drive needs root and FUSE";
    TempFolder temp;
    const fs::path mountPoint = temp / "cd", log = temp / "reads.log";
    fs::create_directory(mountPoint);
    ChildOptions driveOptions;
    driveOptions.timeout = std::chrono::seconds(120);
    testsupport::ChildProcess drive = StartProgram(
        CD_DRIVE, {"--foreground", "--rate", "1000", "--seek", "1", "--log", log.string(), STAGED_CD, mountPoint.string()},
        driveOptions);
    const auto mounted = [&] {
        struct stat point, parent;
        return stat(mountPoint.c_str(), &point) == 0 && stat(temp.Path().c_str(), &parent) == 0 &&
               point.st_dev != parent.st_dev;
    };
    ASSERT_TRUE(WaitFor(mounted, std::chrono::seconds(10)));

    ChildOptions options;
    for (char** variable = environ; *variable; ++variable) {
        const std::string text = *variable;
        if (text.rfind("DISPLAY=", 0) != 0 && text.rfind("WAYLAND_DISPLAY=", 0) != 0)
            options.environment.push_back(text);
    }
    options.timeout = std::chrono::seconds(30);
    for (const DiscProgram& program : DiscPrograms) {
        const ChildResult run = RunProgram((mountPoint / program.path).string(), {}, options);
        EXPECT_NE(run.err.find("cannot open display"), std::string::npos) << program.path << ": " << run.Describe();
    }
    umount2(mountPoint.c_str(), MNT_DETACH);
    EXPECT_TRUE(drive.Wait().Exited(0));

    for (const DiscProgram& program : DiscPrograms) {
        SCOPED_TRACE(program.path);
        // The reads of the program's file: which bytes, and how many began with a seek.
        std::ifstream reads(log);
        std::string path, seek;
        long long offset;
        size_t length;
        long long covered = 0;
        bool inOrder = true;
        while (reads >> path >> offset >> length >> seek) {
            if (path != "/" + std::string(program.path))
                continue;
            inOrder = inOrder && offset == covered;
            covered = std::max(covered, offset + static_cast<long long>(length));
        }
        EXPECT_EQ(covered, static_cast<long long>(fs::file_size(std::string(STAGED_CD) + "/" + program.path)));
        EXPECT_TRUE(inOrder) << testsupport::ReadFile(log);
    }
}

// The image lays the files out in the order a visitor's computer reads them, so that a drive
// reads on from one into the next: the autostart file first, then the menu with its start page
// and style sheet, each topic's page and picture before its program, the viewer's label face
// right after the viewer.
TEST(DiscImage, LaysOutWhatIsReadTogetherOneAfterAnother)
{
    const ChildResult report = RunProgram(XORRISO, {"-indev", CD_IMAGE, "-find", "/", "-type", "f", "-exec", "report_lba", "--"});
    ASSERT_TRUE(report.Exited(0)) << report.Describe();
    // Each file's first block and the block after its last.
    std::map<std::string, std::pair<long, long>> blocks;
    const std::regex line(R"(File data lba: *\d+ , *(\d+) , *(\d+) , *\d+ , '(.*)')");
    std::istringstream lines(report.out);
    for (std::string text; std::getline(lines, text);) {
        std::smatch match;
        if (std::regex_match(text, match, line))
            blocks[match[3]] = {std::stol(match[1]), std::stol(match[1]) + std::stol(match[2])};
    }
    long first = std::numeric_limits<long>::max();
    for (const auto& [file, place] : blocks)
        first = std::min(first, place.first);
    EXPECT_EQ(blocks["/autorun.sh"].first, first);
    const std::pair<const char*, const char*> together[] = {
        {"/autorun.sh", "/cdmenu"},
        {"/cdmenu", "/Software/main.html"},
        {"/Software/main.html", "/Software/styl.css"},
        {"/Software/Zoraridaradav/main.html", "/Software/Zoraridaradav/Zoraridaradav"},
        {"/Software/Zoraridaradav/Zoraridaradav", "/Software/Zoraridaradav/fonts/DejaVuSans.ttf"},
        {"/Software/Trasownik/trasownik.png", "/Software/Trasownik/Trasownik"},
    };
    for (const auto& [before, after] : together) {
        ASSERT_TRUE(blocks.count(before) && blocks.count(after)) << before << ", " << after << "\n" << report.out;
        EXPECT_EQ(blocks[before].second, blocks[after].first) << before << " then " << after << "\n" << report.out;
    }
}

// The version the autostart file asks for is the newest one the disc's files need: by the
// versions of what they call, and by the packed relocations (DT_RELR) the loader reads from 2.36.
TEST(Autostart, AsksForTheNewestCLibraryTheDiscsFilesNeed)
{
    const ChildResult versions = RunProgram("/bin/bash", {"-c", R"sh(
        cd "$1" && find . -type f | while read -r file; do
            [ "$(head -c 4 "$file")" = $'\x7fELF' ] && objdump -T -p "$file"
        done | sed 's/GLIBC_ABI_DT_RELR/GLIBC_2.36/' | grep -o 'GLIBC_2\.[0-9]*' | sort -uV | tail -n 1)sh", "-",
                                                          STAGED_CD});
    ASSERT_TRUE(versions.Exited(0)) << versions.Describe();
    const std::string autorun = testsupport::ReadFile(std::string(STAGED_CD) + "/autorun.sh");
    EXPECT_NE(versions.out.find("GLIBC_"), std::string::npos);
    EXPECT_NE(autorun.find("\nneeded_glibc=" + versions.out.substr(6)), std::string::npos) << versions.out;
}

}  // namespace
