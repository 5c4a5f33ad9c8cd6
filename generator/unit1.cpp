#include "generator/unit1.h"

#include "generator/directive.h"
#include "generator/scangrid.h"
#include "generator/scanplan.h"
#include "platform/anchors.h"
#include "platform/appshell.h"
#include "platform/locale.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QMenuBar>
#include <QMimeData>

#include <GL/gl.h>
#include <malloc.h>
#include <sys/stat.h>

#include <memory>
#include <utility>

namespace {

// The tab pages' client size that the controls' places were designed for.
constexpr QSize DesignedTabPage(394, 159);

// Shows one of a tab's two groups: the grid for mode "Klasyczny", the count for "Losowy".
void ShowMode(QComboBox* mode, QGroupBox* classic, QGroupBox* random)
{
    if (mode->currentIndex() == 0) {
        classic->setVisible(true);
        random->setVisible(false);
    } else {
        random->setVisible(true);
        classic->setVisible(false);
    }
}

// The directive file being dragged: exactly one local file named "*.dyr"; empty otherwise.
QString DraggedScheme(const QMimeData* data)
{
    if (!data || !data->hasUrls() || data->urls().size() != 1 || !data->urls()[0].isLocalFile())
        return {};
    const QString path = data->urls()[0].toLocalFile();
    return path.endsWith(QStringLiteral(".dyr"), Qt::CaseInsensitive) ? path : QString();
}

}  // namespace

TForm1::TForm1(QWidget* parent) : QMainWindow(parent), DecimalSeparator(platform::DecimalSeparator())
{
    // The OpenGL driver takes and gives back working memory on every piece of a preview being
    // drawn; memory freed at the top of the heap is kept for the next piece instead of being
    // returned to the system and faulted in again each time.
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    mallopt(M_TOP_PAD, 16 << 20);
    setupUi(this);

    QFont font(QStringLiteral("Courier New"));
    font.setPixelSize(11);
    setFont(font);
    // Group captions sit on the frame line, with the controls placed below it.
    setStyleSheet(QStringLiteral(
        "QGroupBox { border: 1px solid palette(mid); border-radius: 2px; margin-top: 6px; }"
        "QGroupBox::title { subcontrol-origin: margin; left: 8px; padding: 0 2px; }"));
    // The client area below the menu bar is 404 x 576.
    resize(404, 576 + MainMenu1->sizeHint().height());
    move(193, 111);
    platform::LimitToScreen(this);

    for (QGroupBox* group : {GroupBox4, GroupBox1})
        platform::Anchor(group, Qt::LeftEdge | Qt::TopEdge | Qt::RightEdge, DesignedTabPage);
    for (QPushButton* button : {Button2, Button1})
        platform::Anchor(button, Qt::TopEdge | Qt::RightEdge, DesignedTabPage);

    using platform::TApplication;
    connect(ComboBox1, &QComboBox::activated, this, TApplication::Guard([this](int) { ComboBox1Change(ComboBox1); }));
    connect(ComboBox2, &QComboBox::activated, this, TApplication::Guard([this](int) { ComboBox2Change(ComboBox2); }));
    connect(Button1, &QPushButton::clicked, this, TApplication::Guard([this](bool) { Button1Click(Button1); }));
    connect(Button2, &QPushButton::clicked, this, TApplication::Guard([this](bool) { Button2Click(Button2); }));
    connect(Zapisz1, &QAction::triggered, this, TApplication::Guard([this](bool) { Zapisz1Click(Zapisz1); }));
    connect(Otworz1, &QAction::triggered, this, TApplication::Guard([this](bool) { Otworz1Click(Otworz1); }));

    SaveDialog1.Filter = QStringLiteral("plik \"dyrektyw\"|*.dyr");
    SaveDialog1.DefaultExt = QStringLiteral("dyr");
    Saving.SaveItem = Zapisz1;
    OpenDialog1.Filter = SaveDialog1.Filter;

    // A directive file dropped anywhere on the window opens it; the edits would otherwise take
    // the dropped file's name as text.
    setAcceptDrops(true);
    for (QLineEdit* edit : findChildren<QLineEdit*>())
        edit->installEventFilter(this);

    OGLPanel_safe1->UstawienieRC = BindEvent(this, &TForm1::OGLPanel_safe1UstawienieRC);
    OGLPanel_safe1->Odrysowanie = BindEvent(this, &TForm1::OGLPanel_safe1Odrysowanie);
    // The other tab's scan is shown from the next frame on.
    connect(PageControl1, &QTabWidget::currentChanged, OGLPanel_safe1, [this] { OGLPanel_safe1->PictureChanged(); });

    BusyLater.setSingleShot(true);
    connect(&BusyLater, &QTimer::timeout, this, [this] {
        QApplication::setOverrideCursor(Qt::BusyCursor);
        BusyShown = true;
    });
}

TForm1::~TForm1()
{
    if (Build.thread.joinable())
        Build.thread.join();
    if (Opening.thread.joinable())
        Opening.thread.join();
    EndBusy();
}

void TForm1::EndBusy()
{
    BusyLater.stop();
    if (std::exchange(BusyShown, false))
        QApplication::restoreOverrideCursor();
}

void TForm1::ComboBox1Change(QObject*)
{
    ShowMode(ComboBox1, GroupBox4, GroupBox3);
}

void TForm1::ComboBox2Change(QObject*)
{
    ShowMode(ComboBox2, GroupBox1, GroupBox2);
}

TScanTexts TForm1::Texts(const std::array<QLineEdit*, 6>& edits) const
{
    TScanTexts texts;
    for (size_t i = 0; i < edits.size(); ++i)
        texts[i] = edits[i]->text().toStdString();
    return texts;
}

void TForm1::Button1Click(QObject*)
{
    Generate(SensorScan, ComboBox2->currentIndex() != 0, Edit1, {Edit2, Edit3, Edit4, Edit5, Edit6, Edit7});
}

void TForm1::Button2Click(QObject*)
{
    Generate(SunScan, ComboBox1->currentIndex() != 0, Edit8, {Edit9, Edit10, Edit11, Edit12, Edit13, Edit14});
}

void TForm1::Generate(TLicz& Scan, bool Random, QLineEdit* Count, const std::array<QLineEdit*, 6>& edits)
{
    // A scan still being built is finished first, so that scans are replaced in the order the
    // buttons were pressed.
    FinishBuild();

    // The texts are read, and the counts checked, before anything is built: an error leaves the
    // scan as it was. In mode "Losowy" the grid's hidden fields give the region.
    const TScanPlan plan = PlanScan(Random, Count->text().toStdString(), Texts(edits), DecimalSeparator);
    if (plan.Work() <= BuildAsideSteps) {
        plan.Build(Scan);
        ++VersionOf(Scan);
        OGLPanel_safe1->PictureChanged();
        return;
    }

    // Filling hundreds of megabytes, or placing and ordering many random positions, takes
    // longer than the window may stand still.
    Build.target = &Scan;
    Build.thread = std::thread([this, plan] {
        try {
            plan.Build(Build.result);
        } catch (...) {
            Build.error = std::current_exception();
        }
        platform::TApplication::PostGuarded(this, [this] { BuildFinished(); });
    });
    BusyLater.start(100);
}

void TForm1::BuildFinished()
{
    if (!Build.thread.joinable())
        return;
    Build.thread.join();
    EndBusy();
    TLicz* target = std::exchange(Build.target, nullptr);
    TLicz result;
    result.swap(Build.result);
    // An error of the building (out of memory) is shown as the handler's own would be (this
    // runs inside the application's guard); the scan keeps what it had.
    if (const std::exception_ptr error = std::exchange(Build.error, nullptr))
        std::rethrow_exception(error);
    target->swap(result);
    ++VersionOf(*target);
    OGLPanel_safe1->PictureChanged();
}

void TForm1::FinishBuild()
{
    // Waits for the building to end, taking no input meanwhile; the scan it gave is put in
    // place on the way.
    while (Building())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
}

void TForm1::Zapisz1Click(QObject*)
{
    FinishBuild();
    if (SunScan.empty() || SensorScan.empty())
        return;
    if (!SaveDialog1.Execute())
        return;
    // The file gets the scans as they are now: copies go with the save, which runs beside the
    // window, so "Generuj" may replace a scan meanwhile.
    auto scans = std::make_shared<const std::pair<TLicz, TLicz>>(SunScan, SensorScan);
    const char separator = DecimalSeparator;
    Saving.Start(QFile::encodeName(SaveDialog1.FileName).toStdString(),
                 [scans, separator](const platform::TWriteFunction& write) {
                     WriteDirective(scans->first, scans->second, separator, write);
                 });
}

void TForm1::Otworz1Click(QObject*)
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

void TForm1::OpenScheme(const QString& Path)
{
    FinishBuild();
    const std::string file = QFile::encodeName(Path).toStdString();
    struct stat status {};
    if (stat(file.c_str(), &status) != 0 || static_cast<std::uint64_t>(status.st_size) <= OpenAsideBytes) {
        PutOpened(Path, ReadScheme(file, DecimalSeparator));
        return;
    }

    // Reading millions of lines takes longer than the window may stand still.
    Opening.path = Path;
    Opening.thread = std::thread([this, file, separator = DecimalSeparator] {
        try {
            Opening.result = ReadScheme(file, separator);
        } catch (...) {
            Opening.error = std::current_exception();
        }
        platform::TApplication::PostGuarded(this, [this] { OpenFinished(); });
    });
    BusyLater.start(100);
}

void TForm1::OpenFinished()
{
    if (!Opening.thread.joinable())
        return;
    Opening.thread.join();
    EndBusy();
    TOpened result = std::exchange(Opening.result, {});
    // An error leaves both scans and all fields as they were.
    if (const std::exception_ptr error = std::exchange(Opening.error, nullptr))
        std::rethrow_exception(error);
    PutOpened(Opening.path, std::move(result));
}

void TForm1::PutOpened(const QString& path, TOpened opened)
{
    SunScan.swap(opened.scheme.SunScan);
    SensorScan.swap(opened.scheme.SensorScan);
    ++SunVersion;
    ++SensorVersion;
    OGLPanel_safe1->PictureChanged();
    const auto show = [](const std::optional<TScanTexts>& grid, const std::array<QLineEdit*, 6>& edits) {
        if (grid)
            for (size_t i = 0; i < edits.size(); ++i)
                edits[i]->setText(QString::fromStdString((*grid)[i]));
    };
    show(opened.sunGrid, {Edit9, Edit10, Edit11, Edit12, Edit13, Edit14});
    show(opened.sensorGrid, {Edit2, Edit3, Edit4, Edit5, Edit6, Edit7});
    SaveDialog1.FileName = path;
}

void TForm1::dragEnterEvent(QDragEnterEvent* event)
{
    if (!DraggedScheme(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* event)
{
    const QString path = DraggedScheme(event->mimeData());
    if (path.isEmpty())
        return;
    event->acceptProposedAction();
    platform::TApplication::Guarded([&] { OpenScheme(path); });
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    // The edits' own dropping of text gives way to a dropped directive file.
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (!DraggedScheme(drag->mimeData()).isEmpty()) {
            drag->acceptProposedAction();
            return true;
        }
    } else if (event->type() == QEvent::Drop) {
        auto* drop = static_cast<QDropEvent*>(event);
        if (!DraggedScheme(drop->mimeData()).isEmpty()) {
            dropEvent(drop);
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TForm1::OGLPanel_safe1UstawienieRC(QObject*)
{
    glClearColor(1, 1, 1, 1);
    glPointSize(2);
}

void TForm1::OGLPanel_safe1Odrysowanie(QObject*)
{
    const bool sun = PageControl1->currentIndex() == 0;
    const QSize client = OGLPanel_safe1->ClientPixels();
    const QSize drawn = OGLPanel_safe1->DrawablePixels();
    Preview.Draw(sun ? SunScan : SensorScan, sun ? SunVersion : SensorVersion, client.width(), client.height(),
                 drawn.width(), drawn.height());
    // A complete picture stays as it is until something changes.
    if (PreviewComplete())
        OGLPanel_safe1->PictureSettled();
    // Let the window's other handlers run: input, generating, saving.
    QApplication::processEvents();
}

bool TForm1::PreviewComplete() const
{
    const bool sun = PageControl1->currentIndex() == 0;
    const QSize client = OGLPanel_safe1->ClientPixels();
    return Preview.Complete(sun ? SunScan : SensorScan, sun ? SunVersion : SensorVersion, client.width(),
                            client.height());
}

void TForm1::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LocaleChange)
        DecimalSeparator = platform::DecimalSeparator();
    QMainWindow::changeEvent(event);
}
