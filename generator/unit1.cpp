#include "generator/unit1.h"

#include "generator/directive.h"
#include "generator/scangrid.h"
#include "generator/scanplan.h"
#include "platform/errors.h"
#include "platform/filedrop.h"
#include "platform/locale.h"
#include "platform/messagebox.h"
#include "platform/savefile.h"
#include "platform/scale.h"

#include <FL/Fl.H>

#include <GL/gl.h>
#include <malloc.h>
#include <sys/stat.h>

#include <algorithm>
#include <utility>

using platform::Scaled;

namespace {

// The form's font, for every control: "Courier New", 11 pixels high.
constexpr const char* FontFamily = "Courier New";
constexpr int FontSize = 11;

// The tab pages' client size that the controls' places were designed for, and where it lies in
// the page control: inside its border, below the tabs.
constexpr int SheetWidth = 394, SheetHeight = 159, SheetLeft = 4, SheetTop = 24;

// Shows one of a tab's two groups: the grid for mode "Klasyczny", the count for "Losowy".
void ShowMode(Fl_Choice* mode, Fl_Group* classic, Fl_Group* random)
{
    if (mode->value() == 0) {
        classic->show();
        random->hide();
    } else {
        random->show();
        classic->hide();
    }
}

// Every control of the group, and those inside its groups, in the form's font.
void UseFont(Fl_Group* group, Fl_Font font, int size)
{
    for (int i = 0; i < group->children(); ++i) {
        Fl_Widget* child = group->child(i);
        child->labelfont(font);
        child->labelsize(size);
        if (auto* input = dynamic_cast<Fl_Input_*>(child)) {
            input->textfont(font);
            input->textsize(size);
        } else if (auto* menu = dynamic_cast<Fl_Menu_*>(child)) {
            menu->textfont(font);
            menu->textsize(size);
        }
        if (Fl_Group* inner = child->as_group())
            UseFont(inner, font, size);
    }
}

platform::fltk::TLabelWidget* NewLabel(const char* caption)
{
    return new platform::fltk::TLabelWidget(0, 0, 1, 1, caption);
}

// Puts the text into the edit, which shows it from its start: the toolkit would put the cursor,
// and so the view, at its end, and a narrow field would read "3,04348" for "73,04348".
void PutText(Fl_Input* edit, const char* text)
{
    edit->value(text);
    edit->position(0);
}

Fl_Input* NewEdit(const char* text)
{
    auto* edit = new Fl_Input(0, 0, 1, 1);
    PutText(edit, text);
    return edit;
}

template <void (TForm1::*Handler)(Fl_Widget*)>
void Bound(Fl_Widget* sender, void* form)
{
    platform::TApplication::Guarded([&] { (static_cast<TForm1*>(form)->*Handler)(sender); });
}

// One tab page's controls, in the order the form places them.
struct TSheetControls {
    Fl_Group* sheet;
    Fl_Choice* mode;
    Fl_Group* classic;
    Fl_Group* random;
    Fl_Widget* button;
    std::array<platform::fltk::TLabelWidget*, 6> labels;  // "Liczba pionowych", "od", "do", "Liczba poziomych", "od", "do"
    std::array<Fl_Input*, 6> edits;
    platform::fltk::TLabelWidget* countLabel;
    Fl_Input* count;
};

}  // namespace

TForm1::TForm1()
    : Fl_Double_Window(Scaled(DesignedWidth), Scaled(MenuHeight + DesignedHeight), "Generator Przebiegów"),
      DecimalSeparator(platform::DecimalSeparator())
{
    // The OpenGL driver takes and gives back working memory on every piece of a preview being
    // drawn; memory freed at the top of the heap is kept for the next piece instead of being
    // returned to the system and faulted in again each time.
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    mallopt(M_TOP_PAD, 16 << 20);

    SunScan = std::make_shared<const TLicz>();
    SensorScan = std::make_shared<const TLicz>();

    MainMenu1 = new Fl_Menu_Bar(0, 0, 1, 1);
    MainMenu1->box(FL_FLAT_BOX);
    {
        // The menu keeps a copy of its own, so that the items stay where they are.
        const Fl_Menu_Item items[] = {
            {"&Plik", 0, nullptr, nullptr, FL_SUBMENU, FL_NORMAL_LABEL, 0, 0, 0},
            {"&Otwórz", FL_CTRL + 'o', Bound<&TForm1::Otworz1Click>, this, 0, FL_NORMAL_LABEL, 0, 0, 0},
            {"&Zapisz", 0, Bound<&TForm1::Zapisz1Click>, this, 0, FL_NORMAL_LABEL, 0, 0, 0},
            {nullptr, 0, nullptr, nullptr, 0, 0, 0, 0, 0},
            {nullptr, 0, nullptr, nullptr, 0, 0, 0, 0, 0},
        };
        MainMenu1->copy(items);
    }
    Plik1 = const_cast<Fl_Menu_Item*>(MainMenu1->find_item("&Plik"));
    Otworz1 = const_cast<Fl_Menu_Item*>(MainMenu1->find_item("&Plik/&Otwórz"));
    Zapisz1 = const_cast<Fl_Menu_Item*>(MainMenu1->find_item("&Plik/&Zapisz"));

    Panel1 = new Fl_Group(0, 0, 1, 1, "Panel1");
    Panel1->box(FL_THIN_UP_BOX);
    Panel1->align(FL_ALIGN_CENTER | FL_ALIGN_INSIDE);
    Panel1->labeltype(FL_NO_LABEL);
    PageControl1 = new Fl_Tabs(0, 0, 1, 1);
    PageControl1->callback([](Fl_Widget*, void* form) {
        // The other tab's scan is shown from the next frame on.
        platform::TApplication::Guarded([&] { static_cast<TForm1*>(form)->OGLPanel_safe1->PictureChanged(); });
    }, this);

    // Both pages hold the same controls; in each, the order is the tab order.
    const auto page = [&](const char* caption, Fl_Choice*& mode, platform::fltk::TGroupBoxWidget*& first,
                          platform::fltk::TGroupBoxWidget*& second, bool classicFirst, Fl_Input* (&edits)[6],
                          platform::fltk::TLabelWidget* (&labels)[6], platform::fltk::TLabelWidget*& countLabel, Fl_Input*& count, platform::fltk::TButtonWidget*& button) {
        auto* sheet = new Fl_Group(0, 0, 1, 1, caption);
        sheet->box(FL_FLAT_BOX);
        mode = new Fl_Choice(0, 0, 1, 1);
        mode->add("Klasyczny");
        mode->add("Losowy");
        mode->value(0);
        const auto classic = [&] {
            auto* group = new platform::fltk::TGroupBoxWidget(0, 0, 1, 1, "Klasyczny");
            const char* captions[6] = {"Liczba pionowych", "od", "do", "Liczba poziomych", "od", "do"};
            const char* texts[6] = {"20", "-80", "80", "10", "0", "180"};
            for (int i = 0; i < 6; ++i) {
                labels[i] = NewLabel(captions[i]);
                edits[i] = NewEdit(texts[i]);
            }
            group->end();
            return group;
        };
        const auto random = [&] {
            auto* group = new platform::fltk::TGroupBoxWidget(0, 0, 1, 1, "Losowy");
            countLabel = NewLabel("Liczba");
            count = NewEdit("200");
            group->end();
            group->hide();
            return group;
        };
        if (classicFirst) {
            first = classic();
            second = random();
        } else {
            second = random();
            first = classic();
        }
        button = new platform::fltk::TButtonWidget(0, 0, 1, 1, "Generuj");
        sheet->end();
        return sheet;
    };
    {
        Fl_Input* edits[6];
        platform::fltk::TLabelWidget* labels[6];
        TabSheet1 = page("Światło", ComboBox1, GroupBox4, GroupBox3, false, edits, labels, Label8, Edit8, Button2);
        std::tie(Edit9, Edit10, Edit11, Edit12, Edit13, Edit14) =
            std::tie(edits[0], edits[1], edits[2], edits[3], edits[4], edits[5]);
        std::tie(Label9, Label10, Label11, Label12, Label14, Label13) =
            std::tie(labels[0], labels[1], labels[2], labels[3], labels[4], labels[5]);
        TabSheet2 = page("Sensor", ComboBox2, GroupBox1, GroupBox2, true, edits, labels, Label1, Edit1, Button1);
        std::tie(Edit2, Edit3, Edit4, Edit5, Edit6, Edit7) =
            std::tie(edits[0], edits[1], edits[2], edits[3], edits[4], edits[5]);
        std::tie(Label2, Label3, Label4, Label5, Label7, Label6) =
            std::tie(labels[0], labels[1], labels[2], labels[3], labels[4], labels[5]);
    }
    PageControl1->end();
    PageControl1->value(TabSheet1);
    Panel1->end();

    OGLPanel_safe1 = new TOGLPanel_safe(this, 0, 0, 1, 1);
    OGLPanel_safe1->UstawienieRC = BindEvent(this, &TForm1::OGLPanel_safe1UstawienieRC);
    OGLPanel_safe1->Odrysowanie = BindEvent(this, &TForm1::OGLPanel_safe1Odrysowanie);
    end();

    platform::fltk::KeepOpenOnEscape(this);
    ComboBox1->callback(Bound<&TForm1::ComboBox1Change>, this);
    ComboBox2->callback(Bound<&TForm1::ComboBox2Change>, this);
    Button1->callback(Bound<&TForm1::Button1Click>, this);
    Button2->callback(Bound<&TForm1::Button2Click>, this);

    UseFont(this, platform::ToolkitFont(FontFamily, false), Scaled(FontSize));

    SaveDialog1.Filter = "plik \"dyrektyw\"|*.dyr";
    SaveDialog1.DefaultExt = "dyr";
    OpenDialog1.Filter = SaveDialog1.Filter;

    // Resizable by the user down to a preview without height; the controls follow by Layout.
    resizable(nullptr);
    size_range(Scaled(120), Scaled(MenuHeight + Panel1Height));
    // At the designed place, and within the desktop's work area.
    int areaX = 0, areaY = 0, areaW = 0, areaH = 0;
    Fl::screen_work_area(areaX, areaY, areaW, areaH, Scaled(193), Scaled(111));
    const int width = std::min(w(), areaW), height = std::min(h(), areaH);
    Fl_Double_Window::resize(std::clamp(areaX + Scaled(193), areaX, areaX + areaW - width),
                             std::clamp(areaY + Scaled(111), areaY, areaY + areaH - height), width, height);
    Layout();
}

TForm1::~TForm1() = default;

void TForm1::resize(int x, int y, int w, int h)
{
    Fl_Double_Window::resize(x, y, w, h);
    Layout();
}

void TForm1::hide()
{
    // The program ends once the save has given up and its box is gone with it.
    Waiting.clear();
    Saving.Cancel();
    Work.Cancel();
    Fl_Double_Window::hide();
}

void TForm1::Layout()
{
    const int menu = Scaled(MenuHeight), panel = Scaled(Panel1Height);
    MainMenu1->resize(0, 0, w(), menu);
    Panel1->resize(0, menu, w(), panel);
    PageControl1->resize(1, menu + 1, std::max(0, w() - 2), panel - 2);
    const int sheetX = PageControl1->x() + Scaled(SheetLeft), sheetY = PageControl1->y() + Scaled(SheetTop);
    const int sheetW = std::max(0, PageControl1->w() - 2 * Scaled(SheetLeft));
    const int stretch = sheetW - Scaled(SheetWidth);
    // A control at the designed place within its parent, `grow` pixels wider.
    const auto place = [](Fl_Widget* control, const Fl_Widget* parent, int x, int y, int w, int h, int grow = 0) {
        control->resize(parent->x() + Scaled(x), parent->y() + Scaled(y), std::max(0, Scaled(w) + grow), Scaled(h));
    };
    const TSheetControls sheets[] = {
        {TabSheet1, ComboBox1, GroupBox4, GroupBox3, Button2, {Label9, Label10, Label11, Label12, Label14, Label13},
         {Edit9, Edit10, Edit11, Edit12, Edit13, Edit14}, Label8, Edit8},
        {TabSheet2, ComboBox2, GroupBox1, GroupBox2, Button1, {Label2, Label3, Label4, Label5, Label7, Label6},
         {Edit2, Edit3, Edit4, Edit5, Edit6, Edit7}, Label1, Edit1},
    };
    for (const TSheetControls& s : sheets) {
        s.sheet->resize(sheetX, sheetY, sheetW, Scaled(SheetHeight));
        place(s.mode, s.sheet, 8, 8, 89, 22);
        place(s.classic, s.sheet, 0, 56, 393, 97, stretch);
        place(s.random, s.sheet, 0, 56, 121, 49);
        s.button->resize(s.sheet->x() + Scaled(256) + stretch, s.sheet->y() + Scaled(32), Scaled(137), Scaled(25));
        const int labelPlaces[6][4] = {{8, 16, 112, 14}, {8, 56, 14, 14},   {88, 56, 14, 14},
                                       {176, 16, 112, 14}, {176, 56, 14, 14}, {256, 56, 14, 14}};
        const int editPlaces[6][4] = {{24, 32, 137, 22}, {24, 56, 57, 22},  {104, 56, 57, 22},
                                      {192, 32, 137, 22}, {192, 56, 57, 22}, {272, 56, 57, 22}};
        for (int i = 0; i < 6; ++i) {
            place(s.labels[i], s.classic, labelPlaces[i][0], labelPlaces[i][1], labelPlaces[i][2], labelPlaces[i][3]);
            place(s.edits[i], s.classic, editPlaces[i][0], editPlaces[i][1], editPlaces[i][2], editPlaces[i][3]);
        }
        place(s.countLabel, s.random, 8, 16, 42, 14);
        place(s.count, s.random, 56, 16, 57, 22);
    }
    OGLPanel_safe1->resize(0, menu + panel, w(), std::max(0, h() - menu - panel));
    redraw();
}

void TForm1::ComboBox1Change(Fl_Widget*)
{
    ShowMode(ComboBox1, GroupBox4, GroupBox3);
}

void TForm1::ComboBox2Change(Fl_Widget*)
{
    ShowMode(ComboBox2, GroupBox1, GroupBox2);
}

TScanTexts TForm1::Texts(const std::array<Fl_Input*, 6>& edits) const
{
    TScanTexts texts;
    for (size_t i = 0; i < edits.size(); ++i)
        texts[i] = edits[i]->value();
    return texts;
}

void TForm1::Button1Click(Fl_Widget*)
{
    Generate(false, ComboBox2->value() != 0, Edit1, {Edit2, Edit3, Edit4, Edit5, Edit6, Edit7});
}

void TForm1::Button2Click(Fl_Widget*)
{
    Generate(true, ComboBox1->value() != 0, Edit8, {Edit9, Edit10, Edit11, Edit12, Edit13, Edit14});
}

void TForm1::Generate(bool sun, bool random, Fl_Input* count, const std::array<Fl_Input*, 6>& edits)
{
    // The texts are read, and the counts checked, as the button is pressed: an error leaves the
    // scan as it was. In mode "Losowy" the grid's hidden fields give the region.
    const TScanPlan plan = PlanScan(random, count->value(), Texts(edits), DecimalSeparator);

    AfterWork([this, sun, plan] {
        auto scan = std::make_shared<TLicz>();
        if (plan.Work() <= BuildAsideSteps) {
            plan.Build(*scan);
            PutScan(sun, std::move(scan));
            return;
        }
        // Filling hundreds of megabytes, or placing and ordering many random positions, takes
        // longer than the window may stand still.
        Work.Start([scan, plan](const platform::TSaveCancel&) { plan.Build(*scan); },
                   [this, sun, scan](std::exception_ptr error) {
                       RunWaiting();
                       // An error of the building (out of memory) is shown as the handler's own
                       // would be; the scan keeps what it had.
                       if (error)
                           std::rethrow_exception(error);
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

void TForm1::Zapisz1Click(Fl_Widget*)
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
    Zapisz1->deactivate();
    const bool started = Saving.StartSave(
        SaveDialog1.FileName,
        [sun = SunScan, sensor = SensorScan, separator = DecimalSeparator](const platform::TWriteFunction& write) {
            WriteDirective(*sun, *sensor, separator, write);
        },
        {}, [this] { Zapisz1->activate(); });
    if (!started)
        Zapisz1->activate();
}

void TForm1::Otworz1Click(Fl_Widget*)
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
    const auto show = [](const std::optional<TScanTexts>& grid, const std::array<Fl_Input*, 6>& edits) {
        if (grid)
            for (size_t i = 0; i < edits.size(); ++i)
                PutText(edits[i], (*grid)[i].c_str());
    };
    show(opened.sunGrid, {Edit9, Edit10, Edit11, Edit12, Edit13, Edit14});
    show(opened.sensorGrid, {Edit2, Edit3, Edit4, Edit5, Edit6, Edit7});
    SaveDialog1.FileName = path;
}

int TForm1::handle(int event)
{
    switch (event) {
    case FL_DND_ENTER:
    case FL_DND_DRAG:
    case FL_DND_RELEASE:
        // A drop anywhere on the window is the window's, the edits and the preview included:
        // the names it brings come to the window (FL_PASTE).
        Fl::belowmouse(this);
        return 1;
    case FL_DND_LEAVE:
        return 1;
    case FL_PASTE:
        Dropped(Fl::event_text());
        return 1;
    default:
        return Fl_Double_Window::handle(event);
    }
}

void TForm1::Dropped(const char* text)
{
    const std::vector<std::string> files = platform::DroppedFiles(text ? text : "");
    if (files.empty())
        return;  // not a drop of files
    // Opened once the drop is over, so that the program that dragged the file is not kept
    // waiting for its end while an error box is open.
    platform::TApplication::Post(Lifetime, [this, files] {
        if (files.size() > 1)
            throw platform::Exception("One directive file at a time can be opened");
        OpenScheme(files.front());
    });
}

void TForm1::OGLPanel_safe1UstawienieRC(Fl_Widget*)
{
    glClearColor(1, 1, 1, 1);
    glPointSize(2);
}

void TForm1::OGLPanel_safe1Odrysowanie(Fl_Widget*)
{
    const bool sun = PageControl1->value() == TabSheet1;
    // The frame holds the scan it draws, whatever replaces it meanwhile.
    const std::shared_ptr<const TLicz> scan = sun ? SunScan : SensorScan;
    const TPixelSize client = OGLPanel_safe1->ClientPixels();
    const TPixelSize drawn = OGLPanel_safe1->DrawablePixels();
    Preview.Draw(*scan, sun ? SunVersion : SensorVersion, client.Width, client.Height, drawn.Width, drawn.Height);
    // A complete picture stays as it is until something changes.
    if (PreviewComplete())
        OGLPanel_safe1->PictureSettled();
    // Let the window's other handlers run: input, generating, saving.
    Fl::check();
}

bool TForm1::PreviewComplete() const
{
    const bool sun = PageControl1->value() == TabSheet1;
    const TPixelSize client = OGLPanel_safe1->ClientPixels();
    return Preview.Complete(sun ? *SunScan : *SensorScan, sun ? SunVersion : SensorVersion, client.Width,
                            client.Height);
}
