#pragma once
// The generator window "Generator Przebiegów": a tab per arm with its grid and "Generuj", the
// polar preview of the tab in front, and "Plik" > "Otwórz" and "Zapisz" for directive files.

#include "generator/directiveread.h"
#include "generator/previewdraw.h"
#include "generator/scan.h"
#include "platform/backgroundsave.h"
#include "platform/savedialog.h"
#include "ui_unit1.h"

#include <QMainWindow>
#include <QTimer>

#include <cstdint>
#include <exception>
#include <optional>
#include <thread>

class TForm1 : public QMainWindow, public Ui::Form1 {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // The light arm's scan ("Światło", saved under "[Sun]") and the sensor arm's ("Sensor").
    TLicz SunScan;
    TLicz SensorScan;

    platform::TSaveDialog SaveDialog1{this};
    // The directive file being written beside the window ("Zapisz").
    platform::TBackgroundSave Saving{this};
    platform::TOpenDialog OpenDialog1{this};

    // The decimal separator of the numbers typed into the edits and written to the file.
    char DecimalSeparator;

    void ComboBox1Change(QObject* Sender);
    void ComboBox2Change(QObject* Sender);
    void Button1Click(QObject* Sender);
    void Button2Click(QObject* Sender);
    void Zapisz1Click(QObject* Sender);
    void Otworz1Click(QObject* Sender);

    // Opens a directive file (as "Otwórz" does once a file is chosen, or a file dropped on the
    // window): both scans are replaced only when the whole file reads, and each tab's grid takes
    // the texts that make its scan again, where there are such texts.
    void OpenScheme(const QString& Path);

    void OGLPanel_safe1UstawienieRC(QObject* Sender);
    void OGLPanel_safe1Odrysowanie(QObject* Sender);

    // Whether the preview's last frame shows the whole scan of the tab in front.
    bool PreviewComplete() const;

    // True while a long scan is being built, or a long file read, beside the window.
    bool Building() const { return Build.thread.joinable() || Opening.thread.joinable(); }

    // A scan whose building is more work than this many steps of a classic scan (TScanPlan::Work)
    // is built beside the window, which meanwhile goes on answering input and drawing the scan
    // it had; the new scan replaces it when it is built.
    static constexpr std::uint64_t BuildAsideSteps = 1 << 20;
    // A directive file of more bytes than this is read beside the window in the same way.
    static constexpr std::uint64_t OpenAsideBytes = 1 << 20;

protected:
    void changeEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TScanTexts Texts(const std::array<QLineEdit*, 6>& edits) const;
    void Generate(TLicz& Scan, bool Random, QLineEdit* Count, const std::array<QLineEdit*, 6>& edits);
    void BuildFinished();
    void FinishBuild();

    // The scan being built beside the window: where it goes, and what the building gave.
    struct TBuild {
        std::thread thread;
        TLicz* target = nullptr;
        TLicz result;
        std::exception_ptr error;
    } Build;
    // A directive file as read, with the grid behind each scan where there is one.
    struct TOpened {
        TScheme scheme;
        std::optional<TScanTexts> sunGrid, sensorGrid;
    };
    static TOpened ReadScheme(const std::string& file, char separator);
    void PutOpened(const QString& path, TOpened opened);
    void OpenFinished();
    // The file being read beside the window.
    struct TOpening {
        std::thread thread;
        QString path;
        TOpened result;
        std::exception_ptr error;
    } Opening;

    QTimer BusyLater;  // shows the busy cursor once a build has taken longer than a moment
    bool BusyShown = false;
    void EndBusy();

    TPreview Preview;
    // How many times each scan has been replaced, for the preview.
    std::uint64_t SunVersion = 0, SensorVersion = 0;
    std::uint64_t& VersionOf(const TLicz& Scan) { return &Scan == &SunScan ? SunVersion : SensorVersion; }
};
