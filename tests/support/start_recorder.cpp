// A stand-in program for start tests. Each start appends one line to "<own path>.starts":
// tab-separated pid, parent pid, session id, working folder, the files open beyond standard
// input, output and error (comma-separated), then argv[0] and every argument. With
// START_RECORDER_LINGER_MS in its environment it stays that long before it ends.

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    char self[PATH_MAX];
    const ssize_t selfLength = readlink("/proc/self/exe", self, sizeof self - 1);
    if (selfLength <= 0)
        return 1;
    self[selfLength] = '\0';

    std::string files;
    if (DIR* fds = opendir("/proc/self/fd")) {
        const int own = dirfd(fds);
        while (const dirent* entry = readdir(fds)) {
            const int fd = std::atoi(entry->d_name);
            if (entry->d_name[0] == '.' || fd <= 2 || fd == own)
                continue;
            files += (files.empty() ? "" : ",") + std::string(entry->d_name);
        }
        closedir(fds);
    }

    char cwd[PATH_MAX];
    std::string line = std::to_string(getpid()) + '\t' + std::to_string(getppid()) + '\t' +
                       std::to_string(getsid(0)) + '\t' + (getcwd(cwd, sizeof cwd) ? cwd : "?") +
                       '\t' + files;
    for (int i = 0; i < argc; ++i)
        line += '\t' + std::string(argv[i]);
    line += '\n';

    const int out = open((std::string(self) + ".starts").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (out < 0 || write(out, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
        return 1;
    close(out);

    if (const char* linger = std::getenv("START_RECORDER_LINGER_MS"))
        usleep(static_cast<useconds_t>(std::atoi(linger)) * 1000);
    return 0;
}
