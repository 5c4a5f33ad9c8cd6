// What each program on the staged disc costs at start, seen from outside as a visitor sees it:
//   - the bytes of the disc read before its first picture, cold: every file of the disc dropped
//     from the page cache (posix_fadvise DONTNEED), the program started from the disc's root,
//     and once its first picture shows, the disc's pages in the cache counted (as fincore does);
//   - the time from start to the first picture, cold from the staged folder, from a simulated CD
//     drive (cd_drive: 3.6 MB/s, 100 ms a seek, mounted afresh for each start, the files where
//     the image lays them out) and warm;
//   - the drive's floor for that start: the same start from a drive whose seeks cost nothing,
//     plus the seeks no layout of the image avoids (the folders' records lie among the image's
//     directories, apart from the files: a seek to each, and one back after each run of them),
//     and the start's ratio to it;
//   - the image's size and the disc's largest files.
// The first picture is watched on the screen through X, with no help from the program: a new
// top-level window of the program mapped, and in it what the disc's own content draws (the
// menu's start page with its heading's rule, the viewer's yellow sample, the generator's plot
// disc and zero line). Needs a display of its own (xvfb-run) and root (the drive mounts with FUSE).
//   disc_start_meter DISC-FOLDER [--image ISO] [--starts N] [--drive-starts N] [--drive-timeout S]
//                    [--only NAME]...
// e.g. xvfb-run -a -s '-screen 0 1280x1024x24' build/bench/disc_start_meter build/lumidor-cd

#include "xclient.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

volatile sig_atomic_t Interrupted = 0;

double Seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// ---- The disc's files in the page cache ----

std::vector<fs::path> FilesOf(const fs::path& disc)
{
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(disc))
        if (entry.is_regular_file() && !entry.is_symlink())
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

void DropFromCache(const std::vector<fs::path>& files)
{
    for (const auto& file : files) {
        const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        // Pages not yet written (a disc just built) would stay: written first, they go too.
        fdatasync(fd);
        posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        close(fd);
    }
}

// The bytes of the file that are in the page cache, counted without reading any.
uint64_t CachedBytes(const fs::path& file)
{
    const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    struct stat info;
    uint64_t bytes = 0;
    if (fstat(fd, &info) == 0 && info.st_size > 0) {
        const size_t size = static_cast<size_t>(info.st_size);
        void* map = mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
        if (map != MAP_FAILED) {
            const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
            std::vector<unsigned char> resident((size + page - 1) / page);
            if (mincore(map, size, resident.data()) == 0)
                for (size_t i = 0; i < resident.size(); ++i)
                    if (resident[i] & 1)
                        bytes += std::min(page, size - i * page);
            munmap(map, size);
        }
    }
    close(fd);
    return bytes;
}

std::map<fs::path, uint64_t> CachedBytes(const std::vector<fs::path>& files)
{
    std::map<fs::path, uint64_t> cached;
    for (const auto& file : files)
        if (const uint64_t bytes = CachedBytes(file))
            cached[file] = bytes;
    return cached;
}

uint64_t Total(const std::map<fs::path, uint64_t>& cached)
{
    uint64_t total = 0;
    for (const auto& [file, bytes] : cached)
        total += bytes;
    return total;
}

// ---- Processes started from the disc ----

// Ends every process whose program or working folder lies in `root` (the program, the helpers it
// started), and waits until none is left.
void EndEverythingFrom(const fs::path& root)
{
    const std::string prefix = root.string() + "/";
    for (int round = 0; round < 500; ++round) {
        bool any = false;
        for (const auto& entry : fs::directory_iterator("/proc")) {
            const std::string name = entry.path().filename();
            if (name.find_first_not_of("0123456789") != std::string::npos || std::stoi(name) == getpid())
                continue;
            std::error_code error;
            const std::string exe = fs::read_symlink(entry.path() / "exe", error).string();
            const std::string cwd = fs::read_symlink(entry.path() / "cwd", error).string() + "/";
            if (exe.rfind(prefix, 0) == 0 || cwd.rfind(prefix, 0) == 0) {
                kill(std::stoi(name), SIGKILL);
                any = true;
            }
        }
        while (waitpid(-1, nullptr, WNOHANG) > 0) {
        }
        if (!any)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

pid_t Start(const fs::path& root, const std::string& program)
{
    const pid_t child = fork();
    if (child == 0) {
        if (chdir(root.c_str()) != 0)
            _exit(127);
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        const std::string path = "./" + program;
        execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return child;
}

// ---- The programs and their first pictures ----

struct Program {
    std::string name;
    std::string path;  // from the disc's root
    const char* picture;
    std::function<bool(const std::vector<uint32_t>&)> shown;
};

size_t Count(const std::vector<uint32_t>& pixels, const std::function<bool(uint32_t)>& test)
{
    return static_cast<size_t>(std::count_if(pixels.begin(), pixels.end(), test));
}

const Program Programs[] = {
    // The start page's background over most of the page view (440 x 389) and its heading's rule.
    {"cdmenu", "cdmenu", "first page",
     [](const std::vector<uint32_t>& p) {
         return Count(p, [](uint32_t c) { return c == 0xf4f6f8; }) > 440 * 389 / 3 &&
                Count(p, [](uint32_t c) { return c == 0x12406e; }) > 300;
     }},
    // The apparatus's yellow sample.
    {"Zoraridaradav", "Software/Zoraridaradav/Zoraridaradav", "first frame",
     [](const std::vector<uint32_t>& p) {
         return Count(p, [](uint32_t c) { return (c >> 16) > 100 && ((c >> 8) & 0xff) > 100 && (c & 0xff) < 40; }) >
                500;
     }},
    // The preview's pale plot disc and its dark red zero line.
    {"Trasownik", "Software/Trasownik/Trasownik", "first frame",
     [](const std::vector<uint32_t>& p) {
         return Count(p, [](uint32_t c) { return c == 0xf2f2ff; }) > 40000 &&
                Count(p, [](uint32_t c) {
                    return std::abs(int(c >> 16) - 0x80) <= 1 && ((c >> 8) & 0xff) == 0x33 && (c & 0xff) == 0x33;
                }) > 150;
     }},
};

// Starts the program from `root` and returns the seconds until its first picture shows, or -1
// when it does not within `timeout`. `whenShown` runs at that moment, before the program ends.
double TimeToPicture(const testsupport::XClient& screen, const fs::path& root, const Program& program, Clock::duration timeout,
                     const std::function<void()>& whenShown = [] {})
{
    const std::vector<unsigned long> tops = screen.TopLevels();
    const std::set<unsigned long> before(tops.begin(), tops.end());
    const Clock::time_point start = Clock::now();
    const pid_t child = Start(root, program.path);
    double result = -1;
    while (Clock::now() - start < timeout && !Interrupted) {
        for (const unsigned long window : screen.TopLevels()) {
            if (before.count(window))
                continue;
            const pid_t owner = screen.Owner(window);
            if (owner != 0 && owner != child)
                continue;
            if (program.shown(screen.Grab(screen.Place(window)).pixels)) {
                result = Seconds(Clock::now() - start);
                break;
            }
        }
        if (result >= 0)
            break;
        int status;
        if (waitpid(child, &status, WNOHANG) == child) {
            std::fprintf(stderr, "%s ended before its %s\n", program.name.c_str(), program.picture);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (result >= 0)
        whenShown();
    EndEverythingFrom(root);
    waitpid(child, nullptr, 0);
    return result;
}

// ---- The simulated CD drive ----

// The disc served by cd_drive at a mount point of its own, for one start.
class DriveMount {
public:
    DriveMount(const fs::path& disc, const fs::path& mountPoint, std::vector<std::string> options)
        : m_mountPoint(mountPoint)
    {
        fs::create_directories(mountPoint);
        int out[2];
        if (pipe(out) != 0)
            return;
        m_drive = fork();
        if (m_drive == 0) {
            dup2(out[1], 2);
            close(out[0]);
            close(out[1]);
            options.insert(options.begin(), {CD_DRIVE, "--foreground"});
            options.insert(options.end(), {disc.string(), mountPoint.string()});
            std::vector<char*> args;
            for (std::string& option : options)
                args.push_back(option.data());
            args.push_back(nullptr);
            execv(CD_DRIVE, args.data());
            _exit(127);
        }
        close(out[1]);
        m_report = out[0];
        const Clock::time_point start = Clock::now();
        while (!Mounted() && Clock::now() - start < std::chrono::seconds(10))
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ~DriveMount()
    {
        Unmount();
    }

    bool Mounted() const
    {
        struct stat point, parent;
        return stat(m_mountPoint.c_str(), &point) == 0 && stat(m_mountPoint.parent_path().c_str(), &parent) == 0 &&
               point.st_dev != parent.st_dev;
    }

    // Unmounts the disc (once nothing runs from it) and returns the drive's report.
    std::string Unmount()
    {
        if (m_drive <= 0)
            return m_text;
        EndEverythingFrom(m_mountPoint);
        for (int i = 0; i < 100 && umount(m_mountPoint.c_str()) != 0 && errno == EBUSY; ++i) {
            EndEverythingFrom(m_mountPoint);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (Mounted())
            umount2(m_mountPoint.c_str(), MNT_DETACH);
        char buffer[512];
        ssize_t n;
        while ((n = read(m_report, buffer, sizeof buffer)) > 0)
            m_text.append(buffer, static_cast<size_t>(n));
        close(m_report);
        waitpid(m_drive, nullptr, 0);
        m_drive = 0;
        while (!m_text.empty() && m_text.back() == '\n')
            m_text.pop_back();
        return m_text;
    }

private:
    fs::path m_mountPoint;
    pid_t m_drive = 0;
    int m_report = -1;
    std::string m_text;
};

// Where the image lays out each file ("OFFSET PATH" lines for the drive's --layout), written
// to `layout`; false when the image cannot be read.
bool WriteLayout(const fs::path& image, const fs::path& layout)
{
    const std::string command = "xorriso -indev '" + image.string() + "' -find / -type f -exec report_lba -- 2>/dev/null";
    FILE* report = popen(command.c_str(), "r");
    if (!report)
        return false;
    FILE* out = std::fopen(layout.c_str(), "w");
    int files = 0;
    char line[4096];
    while (out && std::fgets(line, sizeof line, report)) {
        long long lba, blocks, size;
        int path = 0;
        if (std::sscanf(line, "File data lba: %*d , %lld , %lld , %lld , '%n", &lba, &blocks, &size, &path) == 3 &&
            path > 0) {
            std::string name = line + path;
            name.erase(name.find_last_of('\''));
            std::fprintf(out, "%lld %s\n", lba * 2048, name.c_str());
            ++files;
        }
    }
    pclose(report);
    if (out)
        std::fclose(out);
    return files > 0;
}

// ---- Report ----

std::string Megabytes(uint64_t bytes)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / 1e6);
    return text;
}

std::string SecondsText(double seconds)
{
    if (seconds < 0)
        return "none";
    char text[32];
    std::snprintf(text, sizeof text, "%.2f s", seconds);
    return text;
}

struct Figures {
    uint64_t coldBytes = 0;
    double cold = -1, drive = -1, floor = -1, warm = -1;
    double driveMegabytes = -1, driveSeeks = -1;  // as the drive reports them
};

[[noreturn]] void Usage(const char* program)
{
    std::fprintf(stderr,
                 "usage: %s DISC-FOLDER [--image ISO] [--starts N] [--drive-starts N] [--drive-timeout S]\n"
                 "       [--only NAME]...\n"
                 "  --starts N        cold and warm starts of each program (median; default 3)\n"
                 "  --drive-starts N  starts from the simulated CD drive (median; default 3; 0: none)\n"
                 "  --drive-timeout S how long a start from the drive may take (default 900 s)\n"
                 "  --only NAME       measure only this program (cdmenu, Zoraridaradav, Trasownik)\n",
                 program);
    std::exit(2);
}

int Number(const char* program, const char* text, int least)
{
    char* end = nullptr;
    const long n = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || n < least || n > 100000)
        Usage(program);
    return static_cast<int>(n);
}

}  // namespace

int main(int argc, char** argv)
{
    fs::path disc, image;
    int starts = 3, driveStarts = 3, driveTimeout = 900;
    std::set<std::string> only;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--image" && i + 1 < argc)
            image = argv[++i];
        else if (argument == "--starts" && i + 1 < argc)
            starts = Number(argv[0], argv[++i], 1);
        else if (argument == "--drive-starts" && i + 1 < argc)
            driveStarts = Number(argv[0], argv[++i], 0);
        else if (argument == "--drive-timeout" && i + 1 < argc)
            driveTimeout = Number(argv[0], argv[++i], 1);
        else if (argument == "--only" && i + 1 < argc)
            only.insert(argv[++i]);
        else if (argument.starts_with("-") || !disc.empty())
            Usage(argv[0]);
        else
            disc = argument;
    }
    if (disc.empty())
        Usage(argv[0]);
    std::error_code error;
    disc = fs::canonical(disc, error);
    if (error || !fs::is_directory(disc)) {
        std::fprintf(stderr, "%s: %s is not a folder\n", argv[0], argv[1]);
        return 1;
    }
    if (image.empty())
        image = disc.parent_path() / "lumidor.iso";
    if (geteuid() != 0) {
        std::fprintf(stderr, "%s: needs root, to mount the simulated CD drive\n", argv[0]);
        return 1;
    }
    const testsupport::XClient screen;
    if (!screen.Open()) {
        std::fprintf(stderr, "%s: no display (run it under xvfb-run)\n", argv[0]);
        return 1;
    }
    signal(SIGINT, [](int) { Interrupted = 1; });
    signal(SIGTERM, [](int) { Interrupted = 1; });

    const std::vector<fs::path> files = FilesOf(disc);
    uint64_t discBytes = 0;
    std::vector<std::pair<uint64_t, fs::path>> largest;
    for (const auto& file : files) {
        largest.emplace_back(fs::file_size(file), file);
        discBytes += largest.back().first;
    }
    std::sort(largest.rbegin(), largest.rend());

    char folderTemplate[] = "/tmp/disc-start-meter-XXXXXX";
    if (!mkdtemp(folderTemplate)) {
        std::perror("mkdtemp");
        return 1;
    }
    const fs::path scratch = folderTemplate, mountPoint = scratch / "cd", layout = scratch / "layout";
    std::vector<std::string> driveOptions;
    if (fs::is_regular_file(image) && WriteLayout(image, layout))
        driveOptions = {"--layout", layout.string()};
    else
        std::printf("no image to lay the drive's files out by: each file is a seek of its own\n");

    std::printf("disc %s: %zu files, %s\n", disc.c_str(), files.size(), Megabytes(discBytes).c_str());
    if (fs::is_regular_file(image))
        std::printf("image %s: %s\n", image.c_str(), Megabytes(fs::file_size(image)).c_str());
    std::printf("the largest files:\n");
    for (size_t i = 0; i < std::min<size_t>(8, largest.size()); ++i)
        std::printf("  %10s  %s\n", Megabytes(largest[i].first).c_str(),
                    largest[i].second.lexically_relative(disc).c_str());
    std::fflush(stdout);

    std::vector<std::pair<const Program*, Figures>> results;
    EndEverythingFrom(disc);
    for (const Program& program : Programs) {
        if ((!only.empty() && !only.count(program.name)) || Interrupted)
            continue;
        if (!fs::is_regular_file(disc / program.path)) {
            std::printf("\n%s: not on the disc\n", program.name.c_str());
            continue;
        }
        std::printf("\n%s\n", program.name.c_str());
        std::fflush(stdout);
        Figures figures;

        // Cold from the staged folder: what is read, and how long it takes.
        std::vector<double> coldTimes, coldBytes;
        std::map<fs::path, uint64_t> coldFiles;
        uint64_t leftInCache = 0;
        for (int i = 0; i < starts && !Interrupted; ++i) {
            DropFromCache(files);
            leftInCache = std::max(leftInCache, Total(CachedBytes(files)));
            std::map<fs::path, uint64_t> cached;
            coldTimes.push_back(TimeToPicture(screen, disc, program, std::chrono::seconds(120),
                                              [&] { cached = CachedBytes(files); }));
            coldBytes.push_back(static_cast<double>(Total(cached)));
            coldFiles = cached;
            std::fprintf(stderr, "  cold start %d: %s, %s read\n", i + 1, SecondsText(coldTimes.back()).c_str(),
                         Megabytes(Total(cached)).c_str());
        }
        figures.cold = Median(coldTimes);
        figures.coldBytes = static_cast<uint64_t>(Median(coldBytes));
        std::printf("  read from the disc before the %s, cold: %s", program.picture,
                    Megabytes(figures.coldBytes).c_str());
        std::printf(" (%s left in the cache after dropping it)\n", Megabytes(leftInCache).c_str());
        std::vector<std::pair<uint64_t, fs::path>> read;
        for (const auto& [file, bytes] : coldFiles)
            read.emplace_back(bytes, file);
        std::sort(read.rbegin(), read.rend());
        for (size_t i = 0; i < std::min<size_t>(6, read.size()); ++i)
            std::printf("    %10s  %s\n", Megabytes(read[i].first).c_str(), read[i].second.lexically_relative(disc).c_str());
        std::printf("  to the %s, cold from the staged folder: %s\n", program.picture, SecondsText(figures.cold).c_str());
        std::fflush(stdout);

        // From the simulated CD drive, mounted afresh so that nothing of it is cached; then from one
        // whose seeks cost nothing, for the floor.
        const auto fromDrive = [&](const std::vector<std::string>& options, const char* what, std::string& report,
                                   double& megabytes, double& seeks, double& folderSeeks) {
            std::vector<double> times, megabyteList, seekList, folderList;
            for (int i = 0; i < driveStarts && !Interrupted; ++i) {
                DriveMount drive(disc, mountPoint, options);
                if (!drive.Mounted()) {
                    std::fprintf(stderr, "the simulated CD drive did not mount: %s\n", drive.Unmount().c_str());
                    break;
                }
                times.push_back(TimeToPicture(screen, mountPoint, program, std::chrono::seconds(driveTimeout)));
                report = drive.Unmount();
                double m = 0, s = 0, f = 0, r = 0;
                if (std::sscanf(report.c_str(), "cd_drive: read %lf MB in %*u reads with %lf seeks, %lf folders in %lf runs",
                                &m, &s, &f, &r) == 4) {
                    megabyteList.push_back(m);
                    seekList.push_back(s);
                    folderList.push_back(f + r);
                }
                std::fprintf(stderr, "  %s start %d: %s (%s)\n", what, i + 1, SecondsText(times.back()).c_str(),
                             report.c_str());
            }
            megabytes = Median(megabyteList);
            seeks = Median(seekList);
            folderSeeks = Median(folderList);
            return Median(times);
        };
        std::string report, floorReport;
        double folderSeeks = 0, unused = 0;
        figures.drive =
            fromDrive(driveOptions, "CD drive", report, figures.driveMegabytes, figures.driveSeeks, folderSeeks);
        std::vector<std::string> noSeeks = driveOptions;
        noSeeks.insert(noSeeks.end(), {"--seek", "0.001"});
        const double seekless = fromDrive(noSeeks, "seekless drive", floorReport, unused, unused, folderSeeks);
        if (seekless >= 0)
            figures.floor = seekless + folderSeeks * 0.1;
        if (driveStarts > 0) {
            std::printf("  to the %s from the CD drive (3.6 MB/s, 100 ms a seek): %s\n    last start: %s\n",
                        program.picture, SecondsText(figures.drive).c_str(), report.c_str());
            std::printf("  the drive's floor: %s (%s without seeks, %.0f seeks for the folders), the start %.2fx it\n",
                        SecondsText(figures.floor).c_str(), SecondsText(seekless).c_str(), folderSeeks,
                        figures.floor > 0 ? figures.drive / figures.floor : 0.0);
        }
        std::fflush(stdout);

        // Warm: after one start that fills the cache.
        std::vector<double> warmTimes;
        TimeToPicture(screen, disc, program, std::chrono::seconds(120));
        for (int i = 0; i < starts && !Interrupted; ++i) {
            warmTimes.push_back(TimeToPicture(screen, disc, program, std::chrono::seconds(120)));
            std::fprintf(stderr, "  warm start %d: %s\n", i + 1, SecondsText(warmTimes.back()).c_str());
        }
        figures.warm = Median(warmTimes);
        std::printf("  to the %s, warm: %s\n", program.picture, SecondsText(figures.warm).c_str());
        std::fflush(stdout);
        results.emplace_back(&program, figures);
    }
    fs::remove_all(scratch, error);

    std::printf("\n| program | read cold before the first picture | from the CD drive | its floor | the drive read | cold | warm |\n"
                "|---|---|---|---|---|---|---|\n");
    for (const auto& [program, figures] : results) {
        char driveRead[64] = "-";
        if (figures.driveMegabytes >= 0)
            std::snprintf(driveRead, sizeof driveRead, "%.1f MB, %.0f seeks", figures.driveMegabytes, figures.driveSeeks);
        char floor[64] = "-";
        if (figures.floor > 0)
            std::snprintf(floor, sizeof floor, "%.2f s (%.2fx)", figures.floor, figures.drive / figures.floor);
        std::printf("| %s | %s | %s | %s | %s | %s | %s |\n", program->name.c_str(), Megabytes(figures.coldBytes).c_str(),
                    driveStarts > 0 ? SecondsText(figures.drive).c_str() : "-", floor, driveRead,
                    SecondsText(figures.cold).c_str(), SecondsText(figures.warm).c_str());
    }
    if (fs::is_regular_file(image))
        std::printf("image: %s\n", Megabytes(fs::file_size(image)).c_str());
    return Interrupted ? 130 : 0;
}
