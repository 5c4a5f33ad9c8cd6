// A CD drive in user space: serves a folder read-only through FUSE at a CD drive's pace, so that
// the programs' start from the disc can be timed as a visitor's drive gives it. The drive reads
// one request at a time; a read streams at the drive's rate, and one that does not continue
// where the last one ended (another file, or another place in the same file) first costs a seek.
// The first look into each folder costs a seek and a sector too (its directory record); after
// that the kernel keeps the names, as it does for a real disc.
// With --layout, the drive knows where each file lies in the disc's image (lines "OFFSET PATH",
// the byte where the file begins and its path from the disc's root, as `disc_start_meter` makes
// them from the image): a read that goes on where the last one ended, across the padding of the
// last sector into the next file too, costs no seek. Without it, every other file is a seek.
//   cd_drive [--foreground] [--rate MB/s] [--seek ms] [--log FILE] [--layout FILE] FOLDER MOUNT-POINT
// Defaults: 3.6 MB/s (a 24x drive), 100 ms a seek. With --log, each read is written to FILE as it
// is served, one a line: the path on the disc (a folder's ends with "/"), the offset, the length,
// and "seek" when the read cost one. Without --foreground the command returns once
// the disc is mounted and the drive runs on in the background. Stop it with `umount MOUNT-POINT`
// (or fusermount3 -u), or with SIGTERM / SIGINT / SIGHUP to the drive; it is unmounted when the
// drive ends in any way, even killed (auto_unmount). At its end the drive prints what it read:
// bytes, reads, seeks, and the folders looked into (in how many runs one after another).

#define FUSE_USE_VERSION 35
#include <fuse3/fuse.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

struct Drive {
    std::string folder;      // what the disc holds
    double bytesPerSecond = 3.6e6;
    Clock::duration seek = std::chrono::milliseconds(100);

    // Where each file begins on the disc (from --layout); empty: not known.
    std::map<std::string, off_t> layout;

    // Where the last read ended: the file (its inode in the folder, or 1 for the whole disc when
    // the layout is known) and the offset.
    ino_t lastFile = 0;
    off_t lastEnd = -1;
    std::set<std::string> foldersRead;
    FILE* log = nullptr;

    // What the drive did, for its report.
    unsigned long long bytes = 0, reads = 0, seeks = 0, folders = 0, folderRuns = 0;
    bool lastWasFolder = false;
    Clock::duration busy{};
};

Drive& TheDrive()
{
    return *static_cast<Drive*>(fuse_get_context()->private_data);
}

std::string Source(const char* path)
{
    return TheDrive().folder + path;
}

// Takes the time the drive needs for `bytes` read at `file`:`offset` (`path` on the disc).
void Spin(Drive& drive, const std::string& path, ino_t file, off_t offset, size_t bytes)
{
    Clock::duration time = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(static_cast<double>(bytes) / drive.bytesPerSecond));
    // A sector is the least the drive reads: the rest of the last one is no jump.
    const off_t sector = 2048;
    const bool seek = file != drive.lastFile || offset < drive.lastEnd || offset >= drive.lastEnd + sector ||
                      (offset != drive.lastEnd && drive.layout.empty());
    if (seek) {
        time += drive.seek;
        ++drive.seeks;
    }
    if (drive.log) {
        std::fprintf(drive.log, "%s %lld %zu %s\n", path.c_str(), static_cast<long long>(offset), bytes,
                     seek ? "seek" : "-");
        std::fflush(drive.log);
    }
    drive.lastFile = file;
    drive.lastEnd = offset + static_cast<off_t>(bytes);
    drive.lastWasFolder = false;
    drive.bytes += bytes;
    ++drive.reads;
    drive.busy += time;
    std::this_thread::sleep_for(time);
}

// The first look into a folder reads its directory record: a seek and a sector.
void ReadFolder(const std::string& folder)
{
    Drive& drive = TheDrive();
    if (drive.foldersRead.insert(folder).second) {
        ++drive.folders;
        drive.folderRuns += !drive.lastWasFolder;
        Spin(drive, folder, 0, -2, 2048);
        drive.lastWasFolder = true;
    }
}

std::string ParentOf(const char* path)
{
    std::string parent = path;
    parent.erase(parent.find_last_of('/') + 1);
    return parent;
}

struct OpenFile {
    int fd;
    ino_t inode;
};

void* Init(fuse_conn_info*, fuse_config* config)
{
    // The disc never changes: names, attributes and read pages stay in the kernel's cache.
    config->kernel_cache = 1;
    config->entry_timeout = config->attr_timeout = config->negative_timeout = 3600;
    return fuse_get_context()->private_data;
}

int GetAttr(const char* path, struct stat* info, fuse_file_info*)
{
    if (std::strcmp(path, "/") != 0)
        ReadFolder(ParentOf(path));
    if (lstat(Source(path).c_str(), info) != 0)
        return -errno;
    info->st_mode &= ~static_cast<mode_t>(0222);
    return 0;
}

int ReadLink(const char* path, char* buffer, size_t size)
{
    const ssize_t n = readlink(Source(path).c_str(), buffer, size - 1);
    if (n < 0)
        return -errno;
    buffer[n] = '\0';
    return 0;
}

int Open(const char* path, fuse_file_info* info)
{
    if ((info->flags & O_ACCMODE) != O_RDONLY)
        return -EROFS;
    const int fd = open(Source(path).c_str(), O_RDONLY);
    if (fd < 0)
        return -errno;
    struct stat status;
    fstat(fd, &status);
    info->fh = reinterpret_cast<uint64_t>(new OpenFile{fd, status.st_ino});
    info->keep_cache = 1;
    return 0;
}

int Read(const char* path, char* buffer, size_t size, off_t offset, fuse_file_info* info)
{
    const auto* file = reinterpret_cast<OpenFile*>(info->fh);
    const ssize_t n = pread(file->fd, buffer, size, offset);
    if (n < 0)
        return -errno;
    Drive& drive = TheDrive();
    const auto place = drive.layout.find(path ? path : "");
    if (n > 0 && place != drive.layout.end())
        Spin(drive, path, 1, place->second + offset, static_cast<size_t>(n));
    else if (n > 0)
        Spin(drive, path ? path : "?", file->inode, offset, static_cast<size_t>(n));
    return static_cast<int>(n);
}

int Release(const char*, fuse_file_info* info)
{
    auto* file = reinterpret_cast<OpenFile*>(info->fh);
    close(file->fd);
    delete file;
    return 0;
}

int ReadDir(const char* path, void* buffer, fuse_fill_dir_t fill, off_t, fuse_file_info*, fuse_readdir_flags)
{
    ReadFolder(std::string(path) + (std::strcmp(path, "/") == 0 ? "" : "/"));
    DIR* folder = opendir(Source(path).c_str());
    if (!folder)
        return -errno;
    while (const dirent* entry = readdir(folder)) {
        struct stat info{};
        info.st_ino = entry->d_ino;
        info.st_mode = static_cast<mode_t>(DTTOIF(entry->d_type));
        if (fill(buffer, entry->d_name, &info, 0, static_cast<fuse_fill_dir_flags>(0)))
            break;
    }
    closedir(folder);
    return 0;
}

int StatFs(const char*, struct statvfs* info)
{
    return statvfs(TheDrive().folder.c_str(), info) == 0 ? 0 : -errno;
}

int Access(const char* path, int mode)
{
    if (mode & W_OK)
        return -EROFS;
    return access(Source(path).c_str(), mode) == 0 ? 0 : -errno;
}

[[noreturn]] void Usage(const char* program)
{
    std::fprintf(stderr,
                 "usage: %s [--foreground] [--rate MB/s] [--seek ms] [--log FILE] [--layout FILE] FOLDER MOUNT-POINT\n",
                 program);
    std::exit(2);
}

double Number(const char* program, const char* text)
{
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    if (end == text || *end != '\0' || !(value > 0))
        Usage(program);
    return value;
}

}  // namespace

int main(int argc, char** argv)
{
    Drive drive;
    bool foreground = false;
    const char* mountPoint = nullptr;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--foreground")
            foreground = true;
        else if (argument == "--rate" && i + 1 < argc)
            drive.bytesPerSecond = Number(argv[0], argv[++i]) * 1e6;
        else if (argument == "--seek" && i + 1 < argc)
            drive.seek = std::chrono::duration_cast<Clock::duration>(
                std::chrono::duration<double, std::milli>(Number(argv[0], argv[++i])));
        else if (argument == "--log" && i + 1 < argc) {
            drive.log = std::fopen(argv[++i], "w");
            if (!drive.log) {
                std::perror(argv[i]);
                return 1;
            }
        } else if (argument == "--layout" && i + 1 < argc) {
            std::ifstream layout(argv[++i]);
            long long start;
            std::string file;
            while (layout >> start && std::getline(layout >> std::ws, file))
                drive.layout[file] = static_cast<off_t>(start);
            if (drive.layout.empty()) {
                std::fprintf(stderr, "%s: no layout in %s\n", argv[0], argv[i]);
                return 1;
            }
        } else if (argument.starts_with("-"))
            Usage(argv[0]);
        else if (drive.folder.empty())
            drive.folder = argument;
        else if (!mountPoint)
            mountPoint = argv[i];
        else
            Usage(argv[0]);
    }
    if (drive.folder.empty() || !mountPoint)
        Usage(argv[0]);
    char* folder = realpath(drive.folder.c_str(), nullptr);
    struct stat info;
    if (!folder || stat(folder, &info) != 0 || !S_ISDIR(info.st_mode)) {
        std::fprintf(stderr, "%s: %s is not a folder\n", argv[0], drive.folder.c_str());
        return 1;
    }
    drive.folder = folder;
    std::free(folder);
    while (drive.folder.size() > 1 && drive.folder.back() == '/')
        drive.folder.pop_back();
    if (drive.folder == "/")
        drive.folder.clear();

    fuse_operations operations{};
    operations.init = Init;
    operations.getattr = GetAttr;
    operations.readlink = ReadLink;
    operations.open = Open;
    operations.read = Read;
    operations.release = Release;
    operations.readdir = ReadDir;
    operations.statfs = StatFs;
    operations.access = Access;

    // Everyone may read the disc, as from a mounted CD; the drive unmounts it whenever it ends.
    std::string options = "ro,fsname=cd_drive,subtype=cd_drive,auto_unmount";
    if (geteuid() == 0)
        options += ",allow_other";
    fuse_args args = FUSE_ARGS_INIT(0, nullptr);
    fuse_opt_add_arg(&args, argv[0]);
    fuse_opt_add_arg(&args, "-o");
    fuse_opt_add_arg(&args, options.c_str());
    fuse* session = fuse_new(&args, &operations, sizeof operations, &drive);
    fuse_opt_free_args(&args);
    if (!session)
        return 1;
    int status = 1;
    if (fuse_mount(session, mountPoint) == 0) {
        if (fuse_daemonize(foreground) == 0 && fuse_set_signal_handlers(fuse_get_session(session)) == 0) {
            // One request at a time, as one drive head serves them. The loop ends with the
            // number of the signal that stopped it, or 0 when the disc was unmounted.
            status = fuse_loop(session) < 0 ? 1 : 0;
            fuse_remove_signal_handlers(fuse_get_session(session));
        }
        fuse_unmount(session);
    }
    fuse_destroy(session);
    std::fprintf(stderr, "cd_drive: read %.1f MB in %llu reads with %llu seeks, %llu folders in %llu runs, busy %.2f s\n",
                 drive.bytes / 1e6, drive.reads, drive.seeks, drive.folders, drive.folderRuns,
                 std::chrono::duration<double>(drive.busy).count());
    if (drive.log)
        std::fclose(drive.log);
    return status;
}
