#pragma once
// The generator window "Generator Przebiegów": a tab per arm with its grid and "Generuj", the
// polar preview of the tab in front, and "Plik" > "Otwórz" and "Zapisz" for directive files.

#include "generator/directiveread.h"
#include "generator/previewdraw.h"
#include "generator/scan.h"
#include "platform/fltk/oglpanel.h"
#include "platform/application.h"
#include "platform/besidework.h"
#include "platform/filedialog.h"
#include "platform/fontfaces.h"
#include "platform/fltk/formcontrols.h"

#include <FL/Fl_Box.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Menu_Bar.H>
#include <FL/Fl_Tabs.H>

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class TForm1 : public Fl_Double_Window {
public:
    TForm1();
    ~TForm1() override;

    // The controls, as the form lays them out.
    Fl_Menu_Bar* MainMenu1;
    Fl_Menu_Item* Plik1;
    Fl_Menu_Item* Otworz1;
    Fl_Menu_Item* Zapisz1;
    Fl_Group* Panel1;
    Fl_Tabs* PageControl1;
    Fl_Group* TabSheet1;
    Fl_Group* TabSheet2;
    Fl_Choice* ComboBox1;
    Fl_Choice* ComboBox2;
    platform::fltk::TGroupBoxWidget* GroupBox1;  // "Klasyczny" on "Sensor"
    platform::fltk::TGroupBoxWidget* GroupBox2;  // "Losowy" on "Sensor"
    platform::fltk::TGroupBoxWidget* GroupBox3;  // "Losowy" on "Światło"
    platform::fltk::TGroupBoxWidget* GroupBox4;  // "Klasyczny" on "Światło"
    platform::fltk::TLabelWidget *Label1, *Label2, *Label3, *Label4, *Label5, *Label6, *Label7, *Label8, *Label9,
        *Label10, *Label11, *Label12, *Label13, *Label14;
    Fl_Input *Edit1, *Edit2, *Edit3, *Edit4, *Edit5, *Edit6, *Edit7, *Edit8, *Edit9, *Edit10, *Edit11,
        *Edit12, *Edit13, *Edit14;
    platform::fltk::TButtonWidget* Button1;  // "Generuj" on "Sensor"
    platform::fltk::TButtonWidget* Button2;  // "Generuj" on "Światło"
    TOGLPanel_safe* OGLPanel_safe1;

    // The light arm's scan ("Światło", saved under "[Sun]") and the sensor arm's ("Sensor"). A scan
    // is never changed once built: "Generuj" and "Otwórz" put a new one in its place, so a save
    // or a frame that holds the old one goes on with it as it was.
    std::shared_ptr<const TLicz> SunScan;
    std::shared_ptr<const TLicz> SensorScan;

    platform::TSaveDialog SaveDialog1;
    platform::TOpenDialog OpenDialog1;

    // The decimal separator of the numbers typed into the edits and written to the file.
    char DecimalSeparator;

    void ComboBox1Change(Fl_Widget* Sender);
    void ComboBox2Change(Fl_Widget* Sender);
    void Button1Click(Fl_Widget* Sender);
    void Button2Click(Fl_Widget* Sender);
    void Zapisz1Click(Fl_Widget* Sender);
    void Otworz1Click(Fl_Widget* Sender);
    void OGLPanel_safe1UstawienieRC(Fl_Widget* Sender);
    void OGLPanel_safe1Odrysowanie(Fl_Widget* Sender);

    // Whether the preview's last frame shows the whole scan of the tab in front.
    bool PreviewComplete() const;

    // Opens a directive file (as "Otwórz" does once a file is chosen, or a file dropped on the
    // window): both scans are replaced only when the whole file reads, and each tab's grid takes
    // the texts that make its scan again, where there are such texts.
    void OpenScheme(const std::string& Path);

    // True while a long scan is being built, or a long file read, beside the window, or an
    // action waits for one to end.
    bool Building() const { return Work.Running() || !Waiting.empty(); }

    // The scans built and the files read beside the window, and the file being saved.
    platform::TBesideWork Work{this};
    platform::TBesideWork Saving{this};

    // A scan whose building is more work than this many steps of a classic scan (TScanPlan::Work)
    // is built beside the window, which meanwhile goes on answering input and drawing the scan
    // it had; the new scan replaces it when it is built.
    static constexpr std::uint64_t BuildAsideSteps = 1 << 20;
    // A directive file of more bytes than this is read beside the window in the same way.
    static constexpr std::uint64_t OpenAsideBytes = 1 << 20;

    // The window's client size that the form was designed for, below the menu bar.
    static constexpr int DesignedWidth = 404, DesignedHeight = 576;
    // The menu bar's height and the tab area's, as designed.
    static constexpr int MenuHeight = 22, Panel1Height = 189;

    int handle(int event) override;
    void resize(int x, int y, int w, int h) override;
    // Closing the window, however it comes (the close button, the window manager, a tool), stops
    // a running save as "Anuluj" does, and nothing that waited for the work beside it starts.
    void hide() override;

private:
    // Places every control for the window's present size: the tab area keeps its height and
    // stretches with the width, as the groups "Klasyczny" do; the buttons keep their distance
    // to the right edge; the preview takes the rest.
    void Layout();

    TScanTexts Texts(const std::array<Fl_Input*, 6>& edits) const;
    void Generate(bool sun, bool random, Fl_Input* count, const std::array<Fl_Input*, 6>& edits);
    void PutScan(bool sun, std::shared_ptr<const TLicz> scan);

    // Runs `action` once nothing is built or read beside the window any more, in the order the
    // actions were asked for: scans are replaced in the order the buttons were pressed, and a
    // save or an open takes what the builds before it gave.
    void AfterWork(std::function<void()> action);
    void RunWaiting();
    std::deque<std::function<void()>> Waiting;

    // A directive file as read, with the grid behind each scan where there is one.
    struct TOpened {
        TScheme scheme;
        std::optional<TScanTexts> sunGrid, sensorGrid;
    };
    static TOpened ReadScheme(const std::string& file, char separator);
    void Open(const std::string& path);
    void PutOpened(const std::string& path, TOpened& opened);

    void Save();

    // A drop brings its files' names after the drop itself.
    void Dropped(const char* text);

    platform::TLifetime Lifetime;
    TPreview Preview;
    // How many times each scan has been replaced, for the preview.
    std::uint64_t SunVersion = 0, SensorVersion = 0;
};
