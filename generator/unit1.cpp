#include "generator/unit1.h"

#include "generator/directive.h"
#include "generator/scangrid.h"
#include "generator/scanplan.h"
#include "platform/errors.h"
#include "platform/locale.h"
#include "platform/messagebox.h"
#include "platform/savefile.h"

#include <GL/gl.h>
#include <malloc.h>
#include <sys/stat.h>

#include <algorithm>
#include <utility>

using platform::TBounds;

namespace {

// Shows one of a tab's two groups: the grid for mode "Klasyczny", the count for "Losowy".
void ShowMode(const platform::TComboBox* mode, platform::TGroupBox* classic, platform::TGroupBox* random)
{
    classic->SetVisible(mode->ItemIndex() == 0);
    random->SetVisible(mode->ItemIndex() != 0);
}

}  // namespace

TForm1::TForm1()
    : TForm("Form1", {193, 111, DesignedWidth, DesignedHeight}, "Generator Przebiegów"),
      DecimalSeparator(platform::DecimalSeparator())
{
    using platform::akBottom, platform::akLeft, platform::akRight, platform::akTop;
    // The OpenGL driver takes and gives back working memory on every piece of a preview being
    // drawn; memory freed at the top of the heap is kept for the next piece instead of being
    // returned to the system and faulted in again each time.
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    mallopt(M_TOP_PAD, 16 << 20);

    SunScan = std::make_shared<const TLicz>();
    SensorScan = std::make_shared<const TLicz>();

    // The form's font, for every control.
    SetFont({{"Courier New"}, "", 11, false});
    // At the designed place, and within the desktop's work area; resizable by the user down to
    // a preview without height.
    Position = platform::TPosition::DesignedWithinWorkArea;
    MinWidth = 120;
    MinHeight = Panel1Height;

    MainMenu1 = Add<platform::TMainMenu>("MainMenu1", TBounds{0, 0, DesignedWidth, MenuHeight});
    MainMenu1->Anchors = akLeft | akTop | akRight;
    Menu = MainMenu1;
    Plik1 = MainMenu1->Add("Plik1", "&Plik");
    Otworz1 = Plik1->Add("Otworz1", "&Otwórz", {'o', /*Ctrl=*/true});
    Zapisz1 = Plik1->Add("Zapisz1", "&Zapisz");
    Otworz1->OnClick = [this](TObject* Sender) { Otworz1Click(Sender); };
    Zapisz1->OnClick = [this](TObject* Sender) { Zapisz1Click(Sender); };

    // The tab area keeps its height and stretches with the width, as the groups "Klasyczny" do;
    // the buttons keep their distance to the right edge; the preview takes the rest.
    Panel1 = Add<platform::TPanel>("Panel1", TBounds{0, 0, DesignedWidth, Panel1Height});
    Panel1->Anchors = akLeft | akTop | akRight;
    PageControl1 = Panel1->Add<platform::TPageControl>("PageControl1", TBounds{1, 1, DesignedWidth - 2, Panel1Height - 2});
    PageControl1->Anchors = akLeft | akTop | akRight;
    // The other tab's scan is shown from the next frame on.
    PageControl1->OnChange = [this](TObject*) { OGLPanel_safe1->PictureChanged(); };

    // Both pages hold the same controls; in each, the order is the tab order. The labels' and
    // edits' names run "Liczba pionowych", "od", "do", "Liczba poziomych", "od", "do".
    struct TPage {
        platform::TTabSheet*& sheet;
        const char* name;
        const char* caption;
        platform::TComboBox*& mode;
        const char* modeName;
        platform::TGroupBox*& classic;
        const char* classicName;
        platform::TGroupBox*& random;
        const char* randomName;
        bool classicFirst;
        std::array<platform::TLabel**, 6> labels;
        std::array<const char*, 6> labelNames;
        std::array<platform::TEdit**, 6> edits;
        std::array<const char*, 6> editNames;
        platform::TLabel*& countLabel;
        const char* countLabelName;
        platform::TEdit*& count;
        const char* countName;
        platform::TButton*& button;
        const char* buttonName;
    };
    const TPage pages[] = {
        {TabSheet1, "TabSheet1", "Światło", ComboBox1, "ComboBox1", GroupBox4, "GroupBox4", GroupBox3, "GroupBox3", false,
         {&Label9, &Label10, &Label11, &Label12, &Label14, &Label13},
         {"Label9", "Label10", "Label11", "Label12", "Label14", "Label13"},
         {&Edit9, &Edit10, &Edit11, &Edit12, &Edit13, &Edit14},
         {"Edit9", "Edit10", "Edit11", "Edit12", "Edit13", "Edit14"}, Label8, "Label8", Edit8, "Edit8", Button2, "Button2"},
        {TabSheet2, "TabSheet2", "Sensor", ComboBox2, "ComboBox2", GroupBox1, "GroupBox1", GroupBox2, "GroupBox2", true,
         {&Label2, &Label3, &Label4, &Label5, &Label7, &Label6},
         {"Label2", "Label3", "Label4", "Label5", "Label7", "Label6"},
         {&Edit2, &Edit3, &Edit4, &Edit5, &Edit6, &Edit7},
         {"Edit2", "Edit3", "Edit4", "Edit5", "Edit6", "Edit7"}, Label1, "Label1", Edit1, "Edit1", Button1, "Button1"},
    };
    for (const TPage& p : pages) {
        // Inside the page control's border, below the tabs.
        p.sheet = PageControl1->Add<platform::TTabSheet>(p.name, TBounds{4, 24, 394, 159}, p.caption);
        p.sheet->Anchors = akLeft | akTop | akRight;
        p.mode = p.sheet->Add<platform::TComboBox>(p.modeName, TBounds{8, 8, 89, 22});
        p.mode->Items = {"Klasyczny", "Losowy"};
        p.mode->SetItemIndex(0);
        const auto classic = [&] {
            p.classic = p.sheet->Add<platform::TGroupBox>(p.classicName, TBounds{0, 56, 393, 97}, "Klasyczny");
            p.classic->Anchors = akLeft | akTop | akRight;
            const char* captions[6] = {"Liczba pionowych", "od", "do", "Liczba poziomych", "od", "do"};
            const char* texts[6] = {"20", "-80", "80", "10", "0", "180"};
            const TBounds labelPlaces[6] = {{8, 16, 112, 14}, {8, 56, 14, 14},    {88, 56, 14, 14},
                                            {176, 16, 112, 14}, {176, 56, 14, 14}, {256, 56, 14, 14}};
            const TBounds editPlaces[6] = {{24, 32, 137, 22}, {24, 56, 57, 22},    {104, 56, 57, 22},
                                           {192, 32, 137, 22}, {192, 56, 57, 22}, {272, 56, 57, 22}};
            for (int i = 0; i < 6; ++i) {
                *p.labels[i] = p.classic->Add<platform::TLabel>(p.labelNames[i], labelPlaces[i], captions[i]);
                *p.edits[i] = p.classic->Add<platform::TEdit>(p.editNames[i], editPlaces[i]);
                (*p.edits[i])->SetText(texts[i]);
            }
        };
        const auto random = [&] {
            p.random = p.sheet->Add<platform::TGroupBox>(p.randomName, TBounds{0, 56, 121, 49}, "Losowy");
            p.countLabel = p.random->Add<platform::TLabel>(p.countLabelName, TBounds{8, 16, 42, 14}, "Liczba");
            p.count = p.random->Add<platform::TEdit>(p.countName, TBounds{56, 16, 57, 22});
            p.count->SetText("200");
            p.random->SetVisible(false);
        };
        if (p.classicFirst) {
            classic();
            random();
        } else {
            random();
            classic();
        }
        p.button = p.sheet->Add<platform::TButton>(p.buttonName, TBounds{256, 32, 137, 25}, "Generuj");
        p.button->Anchors = akTop | akRight;
    }
    PageControl1->SetActivePage(TabSheet1);

    OGLPanel_safe1 = Add<platform::TOGLPanel_safe>("OGLPanel_safe1", TBounds{0, Panel1Height, DesignedWidth, DesignedHeight - Panel1Height});
    OGLPanel_safe1->Anchors = akLeft | akTop | akRight | akBottom;
    OGLPanel_safe1->UstawienieRC = [this](TObject* Sender) { OGLPanel_safe1UstawienieRC(Sender); };
    OGLPanel_safe1->Odrysowanie = [this](TObject* Sender) { OGLPanel_safe1Odrysowanie(Sender); };

    ComboBox1->OnChange = [this](TObject* Sender) { ComboBox1Change(Sender); };
    ComboBox2->OnChange = [this](TObject* Sender) { ComboBox2Change(Sender); };
    Button1->OnClick = [this](TObject* Sender) { Button1Click(Sender); };
    Button2->OnClick = [this](TObject* Sender) { Button2Click(Sender); };
    OnClose = [this](TObject* Sender) { FormClose(Sender); };
    OnDropFiles = [this](TObject* Sender, const std::vector<std::string>& Files) { FormDropFiles(Sender, Files); };

    SaveDialog1.Filter = "plik \"dyrektyw\"|*.dyr";
    SaveDialog1.DefaultExt = "dyr";
    OpenDialog1.Filter = SaveDialog1.Filter;

    Create();
}

TForm1::~TForm1() = default;

void TForm1::FormClose(TObject*)
{
    // The program ends once the save has given up and its box is gone with it.
    Waiting.clear();
    Saving.Cancel();
    Work.Cancel();
}

void TForm1::ComboBox1Change(TObject*)
{
    ShowMode(ComboBox1, GroupBox4, GroupBox3);
}

void TForm1::ComboBox2Change(TObject*)
{
    ShowMode(ComboBox2, GroupBox1, GroupBox2);
}

TScanTexts TForm1::Texts(const std::array<platform::TEdit*, 6>& edits) const
{
    TScanTexts texts;
    for (size_t i = 0; i < edits.size(); ++i)
        texts[i] = edits[i]->Text();
    return texts;
}

void TForm1::Button1Click(TObject*)
{
    Generate(false, ComboBox2->ItemIndex() != 0, Edit1, {Edit2, Edit3, Edit4, Edit5, Edit6, Edit7});
}

void TForm1::Button2Click(TObject*)
{
    Generate(true, ComboBox1->ItemIndex() != 0, Edit8, {Edit9, Edit10, Edit11, Edit12, Edit13, Edit14});
}

void TForm1::Generate(bool sun, bool random, platform::TEdit* count, const std::array<platform::TEdit*, 6>& edits)
{
    // The texts are read, and the counts checked, as the button is pressed: an error leaves the
    // scan as it was. In mode "Losowy" the grid's hidden fields give the region, and a refusal
    // names the tab, whose fields are hidden behind the other's or whose mode may be forgotten.
    const auto checked = [random, tab = std::string(sun ? "Światło" : "Sensor")](const std::function<void()>& action) {
        if (random)
            ForArm(tab, action);
        else
            action();
    };
    TScanPlan plan;
    checked([&] { plan = PlanScan(random, count->Text(), Texts(edits), DecimalSeparator); });

    AfterWork([this, sun, plan, checked] {
        auto scan = std::make_shared<TLicz>();
        if (plan.Work() <= BuildAsideSteps) {
            checked([&] { plan.Build(*scan); });
            PutScan(sun, std::move(scan));
            return;
        }
        // Filling hundreds of megabytes, or placing and ordering many random positions, takes
        // longer than the window may stand still.
        Work.Start([scan, plan](const platform::TSaveCancel&) { plan.Build(*scan); },
                   [this, sun, scan, checked](std::exception_ptr error) {
                       RunWaiting();
                       // An error of the building (out of memory, positions that cannot be kept
                       // apart) is shown as the handler's own would be; the scan keeps what it had.
                       if (error)
                           checked([&] { std::rethrow_exception(error); });
                       PutScan(sun, scan);
                   });
    });
}

void TForm1::PutScan(bool sun, std::shared_ptr<const TLicz> scan)
{
    (sun ? SunScan : SensorScan) = std::move(scan);
    ++(sun ? SunVersion : SensorVersion);
    OGLPanel_safe1->PictureChanged();
}

void TForm1::AfterWork(std::function<void()> action)
{
    if (!Building()) {
        action();
        return;
    }
    Waiting.push_back(std::move(action));
}

void TForm1::RunWaiting()
{
    // Once the end of the work before has been dealt with (its error shown), each waiting action
    // in turn, until one starts work beside the window again.
    platform::TApplication::Post(Lifetime, [this] {
        while (!Work.Running() && !Waiting.empty()) {
            const std::function<void()> action = std::move(Waiting.front());
            Waiting.pop_front();
            platform::TApplication::Guarded(action);
        }
    });
}

void TForm1::Zapisz1Click(TObject*)
{
    AfterWork([this] { Save(); });
}

void TForm1::Save()
{
    if (SunScan->empty() || SensorScan->empty() || Saving.Running())
        return;
    if (!SaveDialog1.Execute())
        return;
    // The save shares the scans as they are now: "Generuj" may put new ones in their place
    // meanwhile, and the file still gets these.
    Zapisz1->SetEnabled(false);
    const bool started = Saving.StartSave(
        SaveDialog1.FileName,
        [sun = SunScan, sensor = SensorScan, separator = DecimalSeparator](const platform::TWriteFunction& write) {
            WriteDirective(*sun, *sensor, separator, write);
        },
        {}, [this] { Zapisz1->SetEnabled(true); });
    if (!started)
        Zapisz1->SetEnabled(true);
}

void TForm1::Otworz1Click(TObject*)
{
    // Saving and opening remember one file: the scheme last saved or opened is offered.
    OpenDialog1.FileName = SaveDialog1.FileName;
    if (!OpenDialog1.Execute())
        return;
    OpenScheme(OpenDialog1.FileName);
}

TForm1::TOpened TForm1::ReadScheme(const std::string& file, char separator)
{
    TOpened opened;
    // Pipes and devices are refused: the window must not wait for a writer that never comes.
    opened.scheme = LoadDirectiveFile(file, separator, /*RegularOnly=*/true);
    opened.sunGrid = ScanGrid(opened.scheme.SunScan, separator, opened.scheme.SunWrittenBack);
    opened.sensorGrid = ScanGrid(opened.scheme.SensorScan, separator, opened.scheme.SensorWrittenBack);
    return opened;
}

void TForm1::OpenScheme(const std::string& Path)
{
    AfterWork([this, Path] { Open(Path); });
}

void TForm1::Open(const std::string& path)
{
    struct stat status {};
    if (stat(path.c_str(), &status) != 0 || static_cast<std::uint64_t>(status.st_size) <= OpenAsideBytes) {
        TOpened opened = ReadScheme(path, DecimalSeparator);
        PutOpened(path, opened);
        return;
    }
    // Reading millions of lines takes longer than the window may stand still.
    auto opened = std::make_shared<TOpened>();
    Work.Start([opened, path, separator = DecimalSeparator](const platform::TSaveCancel&) {
                   *opened = ReadScheme(path, separator);
               },
               [this, opened, path](std::exception_ptr error) {
                   RunWaiting();
                   // An error leaves both scans and all fields as they were.
                   if (error)
                       std::rethrow_exception(error);
                   PutOpened(path, *opened);
               });
}

void TForm1::PutOpened(const std::string& path, TOpened& opened)
{
    PutScan(true, std::make_shared<const TLicz>(std::move(opened.scheme.SunScan)));
    PutScan(false, std::make_shared<const TLicz>(std::move(opened.scheme.SensorScan)));
    const auto show = [](const std::optional<TScanTexts>& grid, const std::array<platform::TEdit*, 6>& edits) {
        if (grid)
            for (size_t i = 0; i < edits.size(); ++i)
                edits[i]->SetText((*grid)[i]);
    };
    show(opened.sunGrid, {Edit9, Edit10, Edit11, Edit12, Edit13, Edit14});
    show(opened.sensorGrid, {Edit2, Edit3, Edit4, Edit5, Edit6, Edit7});
    SaveDialog1.FileName = path;
}

void TForm1::FormDropFiles(TObject*, const std::vector<std::string>& Files)
{
    if (Files.empty())
        return;  // not a drop of files
    // Opened once the drop is over, so that the program that dragged the file is not kept
    // waiting for its end while an error box is open.
    platform::TApplication::Post(Lifetime, [this, Files] {
        if (Files.size() > 1)
            throw platform::Exception("One directive file at a time can be opened");
        OpenScheme(Files.front());
    });
}

void TForm1::OGLPanel_safe1UstawienieRC(TObject*)
{
    glClearColor(1, 1, 1, 1);
    glPointSize(2);
}

void TForm1::OGLPanel_safe1Odrysowanie(TObject*)
{
    const bool sun = PageControl1->ActivePage() == TabSheet1;
    // The frame holds the scan it draws, whatever replaces it meanwhile.
    const std::shared_ptr<const TLicz> scan = sun ? SunScan : SensorScan;
    const TPixelSize client = OGLPanel_safe1->ClientPixels();
    const TPixelSize drawn = OGLPanel_safe1->DrawablePixels();
    Preview.Draw(*scan, sun ? SunVersion : SensorVersion, client.Width, client.Height, drawn.Width, drawn.Height);
    // A complete picture stays as it is until something changes.
    if (PreviewComplete())
        OGLPanel_safe1->PictureSettled();
    // Let the window's other handlers run: input, generating, saving.
    platform::TApplication::ProcessMessages();
}

bool TForm1::PreviewComplete() const
{
    const bool sun = PageControl1->ActivePage() == TabSheet1;
    const TPixelSize client = OGLPanel_safe1->ClientPixels();
    return Preview.Complete(sun ? *SunScan : *SensorScan, sun ? SunVersion : SensorVersion, client.Width,
                            client.Height);
}
