// What the viewer window's creation costs: building the label font and the five display lists
// on the panel's context, against creating the bare panel, in one run. Also the share of the
// font build and the peak memory the build adds. Needs a display (run it under xvfb-run).
//   viewer_model_bench [rounds]

#include "platform/application.h"
#include "platform/fltk/oglpanel.h"
#include "viewer/modellists.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// A field of /proc/self/status in kB (VmRSS, VmHWM).
long StatusKb(const std::string& field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field + ":", 0) == 0)
            return std::stol(line.substr(field.size() + 1));
    return -1;
}

// Starts a new peak: the high-water mark drops to the present resident size.
void ResetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct TPanelHost {
    Fl_Window owner{640, 480};
    TOGLPanel* panel = nullptr;
    TPanelHost() { owner.end(); }
    void Make() { panel = new TOGLPanel(&owner, 0, 0, 640, 480); }
};

class TClock {
public:
    void restart() { m_start = std::chrono::steady_clock::now(); }
    double Milliseconds() const
    {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - m_start).count();
    }

private:
    std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
};

}  // namespace

int main(int argc, char** argv)
{
    platform::TApplication app(argc, argv, true);
    const int rounds = argc > 1 ? std::max(3, std::atoi(argv[1])) : 15;

    // The first build in a fresh process: its time and the peak memory it adds.
    double firstPanel = 0, firstBuild = 0;
    long rssBefore = 0, peakAfter = 0;
    {
        TPanelHost host;
        TClock clock;
        host.Make();
        firstPanel = clock.Milliseconds();
        ResetPeak();
        rssBefore = StatusKb("VmRSS");
        TViewerModel model;
        clock.restart();
        CreateViewerModel(model, host.panel->DC());
        firstBuild = clock.Milliseconds();
        peakAfter = StatusKb("VmHWM");
    }

    std::vector<double> panel, build, font, geometry;
    for (int r = 0; r < rounds; ++r) {
        {
            TPanelHost host;
            TClock clock;
            host.Make();
            panel.push_back(clock.Milliseconds());
            TViewerModel model;
            clock.restart();
            CreateViewerModel(model, host.panel->DC());
            build.push_back(clock.Milliseconds());
        }
        {
            TPanelHost host;
            host.Make();
            TClock clock;
            TKroj kroj("Verdana", host.panel->DC(), "");
            font.push_back(clock.Milliseconds());
            // The glyphs' geometry alone, without compiling it into lists.
            clock.restart();
            for (int code = 0; code < 255; ++code)
                platform::BuildGlyph(kroj.Font, static_cast<unsigned char>(code), TKroj::Extrusion);
            geometry.push_back(clock.Milliseconds());
        }
        Fl::check();
    }

    const double p = Median(panel), b = Median(build), f = Median(font), g = Median(geometry);
    std::printf("first in process: bare panel %.1f ms, font and lists %.1f ms\n", firstPanel, firstBuild);
    std::printf("median of %d rounds:\n", rounds);
    std::printf("  bare panel creation        %8.2f ms\n", p);
    std::printf("  font and five lists        %8.2f ms  (%.2f x the bare panel)\n", b, b / p);
    std::printf("  of which the font build    %8.2f ms  (%.0f %% of the build)\n", f, 100 * f / b);
    std::printf("    glyph geometry alone     %8.2f ms\n", g);
    std::printf("  the five lists             %8.2f ms\n", b - f);
    std::printf("peak memory the first build adds: %ld kB (resident before %ld kB)\n",
                peakAfter - rssBefore, rssBefore);
    return 0;
}
