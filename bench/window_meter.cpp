// What the generator window costs and how quickly it answers, measured on a real window (run it
// under xvfb-run, or on a desktop).
//
//   window_meter cpu [VC HC] [seconds]
//     The window left alone with the light scan of a VC x HC grid in front (no grid: the empty
//     scan): processor time of this process and of the display server over `seconds` (10), as a
//     share of one core, and the frames drawn per second.
//
//   window_meter latency [VC HC]
//     For a VC x HC grid (5000 x 5000): "Generuj", a switch back to its tab from the sensor tab
//     with the sensor's starting grid generated, and a resize. For each, the longest time the
//     window did not answer input and the time until the complete preview was on the screen.
//
//   window_meter save [VC HC]
//     Both scans of a VC x HC grid (5000 x 5000) saved with "Plik" > "Zapisz" into a regular
//     file: the longest time the window did not answer input, from the save dialog's end to the
//     save's end, and how long the save took.
//
// Input: a second thread writes a time stamp into a pipe every 2 ms, which the window's event
// loop reads as it reads the display's events; the delay from writing to reading is the time the
// window did not answer. Each mode ends with the peak resident memory.

#include "generator/unit1.h"
#include "platform/application.h"
#include "platform/fltk/filedialog.h"
#include "platform/fltk/forms.h"

#include "processmeter.h"

#include <FL/Fl.H>
#include <FL/Fl_File_Chooser.H>
#include <FL/Fl_Menu_Item.H>
#include <FL/Fl_Tabs.H>
#include <FL/Fl_Window.H>

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
using processmeter::DisplayServer;
using processmeter::MemoryMB;
using processmeter::ProcessorTime;

double Seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

void WaitUntil(const std::function<bool()>& done, const char* what)
{
    const Clock::time_point end = Clock::now() + std::chrono::minutes(5);
    while (!done()) {
        if (Clock::now() > end) {
            std::fprintf(stderr, "window_meter: no %s after 5 minutes\n", what);
            std::exit(1);
        }
        Fl::wait(0.01);
    }
}

// A plain event loop for a while: the waiting itself costs nothing.
void RunFor(double seconds)
{
    const Clock::time_point end = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                     std::chrono::duration<double>(seconds));
    for (Clock::time_point now = Clock::now(); now < end; now = Clock::now())
        Fl::wait(Seconds(end - now));
}

// Time stamps written every 2 ms by a thread of its own, read by the window's event loop.
class InputProbe {
public:
    InputProbe()
    {
        if (pipe2(m_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
            std::exit(1);
        Fl::add_fd(m_pipe[0], FL_READ, Arrived, this);
        m_thread = std::thread([this] {
            while (!m_stop) {
                const Clock::rep now = Clock::now().time_since_epoch().count();
                if (write(m_pipe[1], &now, sizeof now) != sizeof now) {
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
    }
    ~InputProbe()
    {
        m_stop = true;
        m_thread.join();
        Fl::remove_fd(m_pipe[0]);
        close(m_pipe[0]);
        close(m_pipe[1]);
    }
    // A new measurement: the longest wait from now on.
    void Reset() { m_longest = {}; }
    Clock::duration Longest() const { return m_longest; }

private:
    static void Arrived(int fd, void* self)
    {
        auto* probe = static_cast<InputProbe*>(self);
        Clock::rep sent = 0;
        const Clock::time_point now = Clock::now();
        while (read(fd, &sent, sizeof sent) == sizeof sent)
            probe->m_longest = std::max(probe->m_longest, now - Clock::time_point(Clock::duration(sent)));
    }

    int m_pipe[2] = {-1, -1};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    Clock::duration m_longest{};
};

// The widgets behind the form's controls, for input as the user gives it.
template <class T = Fl_Widget>
T* Widget(const platform::TControl* control)
{
    return dynamic_cast<T*>(platform::fltk::WidgetOf(*control));
}
Fl_Window* FormWindow(const platform::TForm& form)
{
    return platform::fltk::WindowOf(form);
}
Fl_Menu_Item* MenuItem(const platform::TMenuItem* item)
{
    return platform::fltk::MenuItemOf(*item);
}

struct Meter {
    TForm1 form;
    int frames = 0;
    // Called after each frame's draw handler with the time the frame started.
    std::function<void(Clock::time_point)> afterFrame;

    Meter()
    {
        auto draw = form.OGLPanel_safe1->Odrysowanie;
        form.OGLPanel_safe1->Odrysowanie = [this, draw](platform::TObject* sender) {
            const Clock::time_point started = Clock::now();
            draw(sender);
            ++frames;
            if (afterFrame)
                afterFrame(started);
        };
        form.Show();
        WaitUntil([&] { return FormWindow(form)->visible() && form.OGLPanel_safe1->Cycle()->Resting(); }, "window");
    }

    void Grid(const char* vertical, const char* horizontal, bool sun = true)
    {
        const std::array<platform::TEdit*, 6> fields =
            sun ? std::array<platform::TEdit*, 6>{form.Edit9, form.Edit10, form.Edit11, form.Edit12, form.Edit13, form.Edit14}
                : std::array<platform::TEdit*, 6>{form.Edit2, form.Edit3, form.Edit4, form.Edit5, form.Edit6, form.Edit7};
        const char* texts[6] = {vertical, "-90", "90", horizontal, "0", "360"};
        for (int i = 0; i < 6; ++i)
            fields[i]->SetText(texts[i]);
    }

    void WaitComplete() { WaitUntil([&] { return !form.Building() && form.PreviewComplete(); }, "complete preview"); }
};

void PrintMemory()
{
    std::printf("memory: resident %.0f MB, peak %.0f MB\n", MemoryMB("VmRSS"), MemoryMB("VmHWM"));
}

int Cpu(int argc, char** argv)
{
    Meter meter;
    double seconds = 10;
    if (argc >= 4) {
        meter.Grid(argv[2], argv[3]);
        Widget(meter.form.Button2)->do_callback();
        if (argc >= 5)
            seconds = std::atof(argv[4]);
    } else if (argc == 3) {
        seconds = std::atof(argv[2]);
    }
    meter.WaitComplete();
    RunFor(2);

    const std::string self = std::to_string(getpid());
    const std::string server = DisplayServer();
    const double selfBefore = ProcessorTime(self);
    const double serverBefore = server.empty() ? -1 : ProcessorTime(server);
    const int framesBefore = meter.frames;
    const Clock::time_point start = Clock::now();
    RunFor(seconds);
    const double wall = Seconds(Clock::now() - start);
    std::printf("steps %zu  over %.1f s: frames per second %.1f  this process %.1f %% of a core",
                meter.form.SunScan->size(), wall, (meter.frames - framesBefore) / wall,
                100 * (ProcessorTime(self) - selfBefore) / wall);
    if (!server.empty())
        std::printf("  display server %.1f %%", 100 * (ProcessorTime(server) - serverBefore) / wall);
    std::printf("\n");
    PrintMemory();
    return 0;
}

struct Result {
    double unanswered;  // s, the longest time input waited
    double complete;    // s, from the action until the complete preview was drawn
    double processor;   // s, processor time of this process meanwhile
};

// Runs `action` from the event loop, as a user's input would arrive, and measures until the
// first frame that started after it and shows the complete preview (and `ready` holds).
Result Measure(Meter& meter, InputProbe& probe, const std::function<void()>& action,
               const std::function<bool()>& ready = [] { return true; })
{
    meter.WaitComplete();
    RunFor(0.3);
    Clock::time_point begin{}, done{};
    meter.afterFrame = [&](Clock::time_point started) {
        if (begin != Clock::time_point{} && started > begin && done == Clock::time_point{} &&
            !meter.form.Building() && meter.form.PreviewComplete() && ready())
            done = Clock::now();
    };
    const std::string self = std::to_string(getpid());
    probe.Reset();
    double processor = ProcessorTime(self);
    begin = Clock::now();
    action();
    WaitUntil([&] { return done != Clock::time_point{}; }, "complete preview");
    processor = ProcessorTime(self) - processor;
    RunFor(0.3);  // a freeze right after completion counts too
    meter.afterFrame = nullptr;
    return {Seconds(probe.Longest()), Seconds(done - begin), processor};
}

int Latency(int argc, char** argv)
{
    Meter meter;
    InputProbe probe;
    const char* vertical = argc >= 4 ? argv[2] : "5000";
    const char* horizontal = argc >= 4 ? argv[3] : "5000";
    meter.Grid(vertical, horizontal);

    const auto report = [&](const char* what, Result r) {
        std::printf("%-12s longest unanswered %6.3f s   complete preview after %6.3f s   (processor time %6.3f s)\n",
                    what, r.unanswered, r.complete, r.processor);
        std::fflush(stdout);
    };
    std::printf("grid %s x %s\n", vertical, horizontal);
    report("Generuj", Measure(meter, probe, [&] { Widget(meter.form.Button2)->do_callback(); }));
    std::printf("steps %zu\n", meter.form.SunScan->size());

    // The sensor tab with its starting grid: switching back draws the big scan anew.
    const auto choose = [&](const platform::TTabSheet* tab) {
        Widget<Fl_Tabs>(meter.form.PageControl1)->value(Widget(tab));
        Widget<Fl_Tabs>(meter.form.PageControl1)->do_callback();
    };
    choose(meter.form.TabSheet2);
    Widget(meter.form.Button1)->do_callback();
    report("tab switch", Measure(meter, probe, [&] { choose(meter.form.TabSheet1); }));

    Fl_Widget* panel = Widget(meter.form.OGLPanel_safe1);
    const int width = panel->w() + 40, height = panel->h() + 30;
    report("resize", Measure(
                         meter, probe, [&] { FormWindow(meter.form)->size(FormWindow(meter.form)->w() + 40, FormWindow(meter.form)->h() + 30); },
                         [&] { return panel->w() == width && panel->h() == height; }));
    PrintMemory();
    return 0;
}

int Save(int argc, char** argv)
{
    Meter meter;
    InputProbe probe;
    const char* vertical = argc >= 4 ? argv[2] : "5000";
    const char* horizontal = argc >= 4 ? argv[3] : "5000";
    meter.Grid(vertical, horizontal);
    Widget(meter.form.Button2)->do_callback();
    meter.Grid(vertical, horizontal, false);
    Widget(meter.form.Button1)->do_callback();
    // The preview of a long scan grows over several frames: measured apart (latency), so the
    // save begins once it is complete.
    meter.WaitComplete();
    WaitUntil([&] { return meter.form.OGLPanel_safe1->Cycle()->Resting(); }, "rest");
    std::printf("steps %zu + %zu\n", meter.form.SunScan->size(), meter.form.SensorScan->size());

    const std::filesystem::path file = std::filesystem::temp_directory_path() / "window_meter_save.dyr";
    Clock::time_point answered{};
    platform::fltk::AnswerFileDialogForTests = [&](Fl_File_Chooser& chooser) {
        chooser.value(file.c_str());
        chooser.hide();
        probe.Reset();
        answered = Clock::now();
    };
    MenuItem(meter.form.Zapisz1)->do_callback(Widget(meter.form.MainMenu1));
    WaitUntil([&] { return answered != Clock::time_point{} && !meter.form.Saving.Running(); }, "end of the save");
    const Clock::time_point ended = Clock::now();
    RunFor(0.3);
    std::printf("save into a file: longest unanswered %.3f s   the save took %.2f s   (%.0f MB)\n",
                Seconds(probe.Longest()), Seconds(ended - answered),
                double(std::filesystem::file_size(file)) / 1e6);
    std::filesystem::remove(file);
    PrintMemory();
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    platform::TApplication application(argc, argv, true);
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "cpu")
        return Cpu(argc, argv);
    if (mode == "latency")
        return Latency(argc, argv);
    if (mode == "save")
        return Save(argc, argv);
    std::fprintf(stderr, "usage: window_meter cpu [VC HC] [seconds] | latency [VC HC] | save [VC HC]\n");
    return 2;
}
