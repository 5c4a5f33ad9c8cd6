#pragma once
// The generator window "Generator Przebiegów": a tab per arm with its grid and "Generuj", the
// polar preview of the tab in front, and "Plik" > "Otwórz" and "Zapisz" for directive files.

#include "generator/directiveread.h"
#include "generator/previewdraw.h"
#include "generator/scan.h"
#include "glpanel/panelcontrol.h"
#include "platform/application.h"
#include "platform/besidework.h"
#include "platform/controls.h"
#include "platform/filedialog.h"

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using platform::TObject;

class TForm1 : public platform::TForm {
public:
    // Makes the controls as the form lays them out and creates the window.
    TForm1();
    ~TForm1() override;

    // The controls, as the form lays them out.
    platform::TMainMenu* MainMenu1;
    platform::TMenuItem* Plik1;
    platform::TMenuItem* Otworz1;
    platform::TMenuItem* Zapisz1;
    platform::TPanel* Panel1;
    platform::TPageControl* PageControl1;
    platform::TTabSheet* TabSheet1;
    platform::TTabSheet* TabSheet2;
    platform::TComboBox* ComboBox1;
    platform::TComboBox* ComboBox2;
    platform::TGroupBox* GroupBox1;  // "Klasyczny" on "Sensor"
    platform::TGroupBox* GroupBox2;  // "Losowy" on "Sensor"
    platform::TGroupBox* GroupBox3;  // "Losowy" on "Światło"
    platform::TGroupBox* GroupBox4;  // "Klasyczny" on "Światło"
    platform::TLabel *Label1, *Label2, *Label3, *Label4, *Label5, *Label6, *Label7, *Label8, *Label9, *Label10,
        *Label11, *Label12, *Label13, *Label14;
    platform::TEdit *Edit1, *Edit2, *Edit3, *Edit4, *Edit5, *Edit6, *Edit7, *Edit8, *Edit9, *Edit10, *Edit11,
        *Edit12, *Edit13, *Edit14;
    platform::TButton* Button1;  // "Generuj" on "Sensor"
    platform::TButton* Button2;  // "Generuj" on "Światło"
    platform::TOGLPanel_safe* OGLPanel_safe1;

    // The light arm's scan ("Światło", saved under "[Sun]") and the sensor arm's ("Sensor"). A scan
    // is never changed once built: "Generuj" and "Otwórz" put a new one in its place, so a save
    // or a frame that holds the old one goes on with it as it was.
    std::shared_ptr<const TLicz> SunScan;
    std::shared_ptr<const TLicz> SensorScan;

    platform::TSaveDialog SaveDialog1;
    platform::TOpenDialog OpenDialog1;

    // The decimal separator of the numbers typed into the edits and written to the file.
    char DecimalSeparator;

    void ComboBox1Change(TObject* Sender);
    void ComboBox2Change(TObject* Sender);
    void Button1Click(TObject* Sender);
    void Button2Click(TObject* Sender);
    void Zapisz1Click(TObject* Sender);
    void Otworz1Click(TObject* Sender);
    void OGLPanel_safe1UstawienieRC(TObject* Sender);
    void OGLPanel_safe1Odrysowanie(TObject* Sender);
    // Closing the window, however it comes (the close button, the window manager, a tool), stops
    // a running save as "Anuluj" does, and nothing that waited for the work beside it starts.
    void FormClose(TObject* Sender);
    // A drop on the window: one directive file is opened.
    void FormDropFiles(TObject* Sender, const std::vector<std::string>& Files);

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

private:
    TScanTexts Texts(const std::array<platform::TEdit*, 6>& edits) const;
    void Generate(bool sun, bool random, platform::TEdit* count, const std::array<platform::TEdit*, 6>& edits);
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

    platform::TLifetime Lifetime;
    TPreview Preview;
    // How many times each scan has been replaced, for the preview.
    std::uint64_t SunVersion = 0, SensorVersion = 0;
};
