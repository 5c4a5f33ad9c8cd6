// Time from a program's start to the CD's start page shown: the menu against a bare web view
// window loading the same page. Each start is a fresh process; the two kinds alternate and the
// medians are compared within one run. Needs a display (run it under xvfb-run) and a staged CD.
//   menu_start_bench CD-FOLDER [starts of each kind]
//
// "Shown" means the page has finished loading and its background colour has reached the screen
// where the view stands.

#include "menu/unit1.h"
#include "platform/appshell.h"
#include "platform/webbrowser.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLoggingCategory>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace {

// The start page's background.
const QColor PageBackground(0xf4, 0xf6, 0xf8);

long long Now()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000000000LL + t.tv_nsec;
}

// Once the view's page has loaded, watches the screen until the page's background shows in the
// view's middle, then prints the time since `startedAt` and ends the program.
void ReportWhenShown(QWebEngineView* view, long long startedAt)
{
    QObject::connect(view, &QWebEngineView::loadFinished, view, [view, startedAt](bool) {
        auto* poll = new QTimer(view);
        QObject::connect(poll, &QTimer::timeout, view, [view, startedAt] {
            // A point in the page margin, below any scroll bar and away from the text.
            const QPoint middle = view->mapToGlobal(QPoint(4, view->height() - 4));
            const QImage pixel = view->screen()->grabWindow(0, middle.x(), middle.y(), 1, 1).toImage();
            if (pixel.pixelColor(0, 0) == PageBackground) {
                std::printf("%.1f\n", (Now() - startedAt) / 1e6);
                std::fflush(stdout);
                QCoreApplication::exit(0);
            }
        });
        poll->start(2);
    });
}

int RunMenu(int argc, char** argv, long long startedAt)
{
    // As cdmenu's main program does.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
    platform::TWebEngineArguments arguments(argc, argv);
    platform::TApplication Application(arguments.Count(), arguments.Values());
    TForm1 Form1;
    ReportWhenShown(Form1.WebBrowser1, startedAt);
    Form1.show();
    return Application.exec();
}

int RunBare(int argc, char** argv, long long startedAt)
{
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
    platform::TWebEngineArguments arguments(argc, argv);
    QApplication application(arguments.Count(), arguments.Values());
    QWebEngineView view;
    view.resize(440, 389);
    ReportWhenShown(&view, startedAt);
    view.load(QUrl::fromLocalFile(QDir::currentPath() + QStringLiteral("/Software/main.html")));
    view.show();
    return application.exec();
}

// Starts this program in the given mode inside `folder` and returns its figure in ms.
double TimeOneStart(const char* self, const char* mode, const char* folder)
{
    int out[2];
    if (pipe(out) != 0)
        return -1;
    const long long startedAt = Now();
    const pid_t child = fork();
    if (child == 0) {
        dup2(out[1], 1);
        close(out[0]);
        close(out[1]);
        if (chdir(folder) != 0)
            _exit(2);
        const std::string at = std::to_string(startedAt);
        execl(self, self, mode, at.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    char text[64] = {};
    ssize_t got = 0;
    for (ssize_t n; got < static_cast<ssize_t>(sizeof text) - 1 && (n = read(out[0], text + got, sizeof text - 1 - got)) > 0;)
        got += n;
    close(out[0]);
    waitpid(child, nullptr, 0);
    return got > 0 ? std::atof(text) : -1;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "menu")
        return RunMenu(1, argv, std::atoll(argv[2]));
    if (argc == 3 && std::string(argv[1]) == "bare")
        return RunBare(1, argv, std::atoll(argv[2]));
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s CD-FOLDER [starts of each kind]\n", argv[0]);
        return 2;
    }
    const char* folder = argv[1];
    const int starts = argc > 2 ? std::max(1, std::atoi(argv[2])) : 9;
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0)
        return 1;
    self[length] = '\0';

    std::vector<double> menu, bare;
    TimeOneStart(self, "bare", folder);  // warms the file cache; not counted
    for (int i = 0; i < starts; ++i) {
        bare.push_back(TimeOneStart(self, "bare", folder));
        menu.push_back(TimeOneStart(self, "menu", folder));
        std::fprintf(stderr, "start %d: menu %.1f ms, bare view %.1f ms\n", i + 1, menu.back(), bare.back());
    }
    const double menuMedian = Median(menu), bareMedian = Median(bare);
    std::printf("start page shown, median of %d starts: cdmenu %.1f ms, bare web view %.1f ms, ratio %.3f\n",
                starts, menuMedian, bareMedian, menuMedian / bareMedian);
    return 0;
}
