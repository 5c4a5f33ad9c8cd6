// The generator window, driven as a user drives it: real window, real OpenGL, real input.

#include "generator/directive.h"
#include "generator/scanplan.h"
#include "generator/unit1.h"
#include "platform/appshell.h"

#include "files.h"
#include "frames.h"
#include "grab.h"
#include "modal.h"

#include <gtest/gtest.h>

#include <functional>

#include <QFileDialog>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>

#include <filesystem>

namespace fs = std::filesystem;
using namespace testsupport;

namespace {

class GeneratorWindow : public testing::Test {
protected:
    void SetUp() override
    {
        form = std::make_unique<TForm1>();
        // Count the frames the preview draws, so that tests can wait for the next ones.
        frames = std::make_unique<FrameCounter>(*form->OGLPanel_safe1);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        WaitSettled();
    }
    void TearDown() override { form.reset(); }

    void WaitFrames(int count) { ASSERT_TRUE(frames->Wait(count)) << "no frames"; }
    // Until the preview is complete and the panel rests.
    void WaitSettled() { ASSERT_TRUE(frames->WaitResting()) << "the preview did not settle"; }

    // The preview still follows the tabs: a switch to the other tab and back shows in frames.
    void ExpectPreviewGoesOn()
    {
        const int tab = form->PageControl1->currentIndex();
        form->PageControl1->setCurrentIndex(1 - tab);
        WaitFrames(1);
        form->PageControl1->setCurrentIndex(tab);
        WaitSettled();
    }

    void Type(QLineEdit* edit, const QString& text)
    {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
    }

    void ChooseTab(int index)
    {
        QTabBar* bar = form->PageControl1->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
        ASSERT_EQ(form->PageControl1->currentIndex(), index);
    }

    void ChooseMode(QComboBox* combo, int index)
    {
        combo->setFocus();
        QTest::keyClick(combo, index == 0 ? Qt::Key_Up : Qt::Key_Down);
        ASSERT_EQ(combo->currentIndex(), index);
    }

    void Click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

    // "Plik" > "Zapisz" with the mouse.
    void ChooseSave() { ChooseFromMenu(form->Zapisz1); }
    void ChooseOpen() { ChooseFromMenu(form->Otworz1); }
    void ChooseFromMenu(QAction* action)
    {
        QMenuBar* bar = form->MainMenu1;
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(form->Plik1->menuAction()).center());
        ASSERT_TRUE(QTest::qWaitFor([&] { return form->Plik1->isVisible(); }));
        QTest::mouseClick(form->Plik1, Qt::LeftButton, {}, form->Plik1->actionGeometry(action).center());
    }

    std::array<QLineEdit*, 6> LightEdits() const
    {
        return {form->Edit9, form->Edit10, form->Edit11, form->Edit12, form->Edit13, form->Edit14};
    }
    std::array<QLineEdit*, 6> SensorEdits() const
    {
        return {form->Edit2, form->Edit3, form->Edit4, form->Edit5, form->Edit6, form->Edit7};
    }
    static QString Joined(const std::array<QLineEdit*, 6>& edits)
    {
        QStringList texts;
        for (QLineEdit* edit : edits)
            texts << edit->text();
        return texts.join(' ');
    }

    // The preview as it is on the screen.
    QImage Preview()
    {
        WaitSettled();
        return GrabScreen(form->OGLPanel_safe1);
    }

    static int CountPixels(const QImage& image, QRgb colour)
    {
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += image.pixel(x, y) == colour;
        return count;
    }

    // Answers error boxes with OK and the dialogs the tests queue.
    ModalWatcher boxes;
    std::unique_ptr<TForm1> form;
    std::unique_ptr<FrameCounter> frames;
};

TEST_F(GeneratorWindow, StartsWithTheStartingGridsAndLayout)
{
    EXPECT_EQ(form->windowTitle(), "Generator Przebiegów");
    EXPECT_EQ(form->centralWidget()->size(), QSize(404, 576));
    EXPECT_EQ(form->Panel1->height(), 189);
    EXPECT_EQ(form->PageControl1->geometry(), QRect(1, 1, 402, 187));  // inside Panel1's border
    EXPECT_EQ(form->OGLPanel_safe1->geometry(), QRect(0, 189, 404, 387));
    EXPECT_EQ(form->font().family(), "Courier New");
    EXPECT_EQ(form->font().pixelSize(), 11);
    EXPECT_EQ(form->PageControl1->tabText(0), "Światło");
    EXPECT_EQ(form->PageControl1->tabText(1), "Sensor");
    EXPECT_EQ(form->PageControl1->currentIndex(), 0);
    for (QComboBox* combo : {form->ComboBox1, form->ComboBox2}) {
        EXPECT_EQ(combo->currentText(), "Klasyczny");
        EXPECT_EQ(combo->itemText(1), "Losowy");
    }
    const QStringList starting{"20", "-80", "80", "10", "0", "180"};
    const std::array<QLineEdit*, 6> light{form->Edit9, form->Edit10, form->Edit11, form->Edit12, form->Edit13, form->Edit14};
    const std::array<QLineEdit*, 6> sensor{form->Edit2, form->Edit3, form->Edit4, form->Edit5, form->Edit6, form->Edit7};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(light[i]->text(), starting[i]);
        EXPECT_EQ(sensor[i]->text(), starting[i]);
    }
    EXPECT_TRUE(form->GroupBox4->isVisible());
    EXPECT_FALSE(form->GroupBox3->isVisible());
    EXPECT_EQ(form->Plik1->title(), "Plik");
    EXPECT_EQ(form->Zapisz1->text(), "Zapisz");
    EXPECT_TRUE(form->SunScan.empty() && form->SensorScan.empty());
}

TEST_F(GeneratorWindow, GeneratesTheScanOfTheTabInFront)
{
    Type(form->Edit9, "3");
    Click(form->Button2);
    EXPECT_EQ(form->SunScan.size(), 30u);
    EXPECT_TRUE(form->SensorScan.empty());

    ChooseTab(1);
    Click(form->Button1);
    EXPECT_EQ(form->SensorScan.size(), 200u);
    EXPECT_EQ(form->SunScan.size(), 30u);
}

TEST_F(GeneratorWindow, RandomModeMakesARandomSchemeOverTheGridsRegion)
{
    ChooseMode(form->ComboBox1, 1);
    EXPECT_TRUE(form->GroupBox3->isVisible());
    EXPECT_FALSE(form->GroupBox4->isVisible());
    EXPECT_EQ(form->Edit8->text(), "200");
    Click(form->Button2);
    // "Liczba" positions over the hidden grid's tilts and turns, as the command line makes them.
    TLicz expected;
    PlanScan(true, "200", {"", "-80", "80", "", "0", "180"}, form->DecimalSeparator).Build(expected);
    EXPECT_EQ(DirectiveText(form->SunScan, {}, '.'), DirectiveText(expected, {}, '.'));

    // The other tab keeps its own mode.
    ChooseTab(1);
    Click(form->Button1);
    TLicz grid;
    GenerateScan(grid, {"20", "-80", "80", "10", "0", "180"}, '.');
    EXPECT_EQ(DirectiveText(form->SensorScan, {}, '.'), DirectiveText(grid, {}, '.'));

    // A count that is not one: the error box, and the scan stays.
    ChooseTab(0);
    Type(form->Edit8, "sporo");
    Click(form->Button2);
    ASSERT_TRUE(boxes.WaitForBoxes(1));
    EXPECT_EQ(boxes.seen[0].text, "'sporo' is not a valid floating point value.");
    Type(form->Edit8, "0");
    Click(form->Button2);
    ASSERT_TRUE(boxes.WaitForBoxes(2));
    EXPECT_EQ(boxes.seen[1].text, "'Liczba' must be from 1 to 2147483520.");
    EXPECT_EQ(DirectiveText(form->SunScan, {}, '.'), DirectiveText(expected, {}, '.'));

    ChooseMode(form->ComboBox1, 0);
    EXPECT_TRUE(form->GroupBox4->isVisible());
    EXPECT_EQ(form->Edit9->text(), "20");
}

TEST_F(GeneratorWindow, UnreadableTextShowsTheErrorAndKeepsTheScan)
{
    Click(form->Button2);
    ASSERT_EQ(form->SunScan.size(), 200u);
    Type(form->Edit9, "5");
    Type(form->Edit12, " 1x ");
    Click(form->Button2);
    ASSERT_TRUE(boxes.WaitForBoxes(1));
    EXPECT_EQ(boxes.seen[0].text, "' 1x ' is not a valid floating point value.");
    EXPECT_EQ(boxes.seen[0].caption, "Trasownik");
    EXPECT_EQ(boxes.seen[0].icon, QMessageBox::Critical);
    EXPECT_EQ(form->SunScan.size(), 200u);
    ExpectPreviewGoesOn();

    Type(form->Edit12, "0");
    Click(form->Button2);
    ASSERT_TRUE(boxes.WaitForBoxes(2));
    EXPECT_EQ(boxes.seen[1].text, "'Liczba poziomych' must be from 1 to 2147483520.");
    EXPECT_EQ(form->SunScan.size(), 200u);
}

TEST_F(GeneratorWindow, SeparatorFollowsTheLocale)
{
    const QByteArray before = qgetenv("LC_ALL");
    qputenv("LC_ALL", "pl_PL.UTF-8");
    QEvent change(QEvent::LocaleChange);
    QApplication::sendEvent(form.get(), &change);
    Type(form->Edit10, "-12,5");
    Click(form->Button2);
    EXPECT_EQ(form->SunScan.size(), 200u);
    EXPECT_EQ(form->DecimalSeparator, ',');

    qputenv("LC_ALL", "C.UTF-8");
    QApplication::sendEvent(form.get(), &change);
    EXPECT_EQ(form->DecimalSeparator, '.');
    if (before.isNull())
        qunsetenv("LC_ALL");
    else
        qputenv("LC_ALL", before);
}

class SavingWindow : public GeneratorWindow {
protected:
    void AnswerSaveDialog(const QString& typed, QString* offered = nullptr)
    {
        boxes.AnswerFileDialog(QFileDialog::AcceptSave, "plik \"dyrektyw\" (*.dyr)", typed, offered);
    }

    TempFolder folder;
};

TEST_F(SavingWindow, SavesBothScansWithTheDefaultExtension)
{
    Click(form->Button2);
    ChooseTab(1);
    Type(form->Edit2, "7");
    Click(form->Button1);

    AnswerSaveDialog(QString::fromStdString(folder / "schemat"));
    ChooseSave();
    ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(folder / "schemat.dyr") && !form->Saving.Running(); }));
    EXPECT_EQ(ReadFile(folder / "schemat.dyr"),
              DirectiveText(form->SunScan, form->SensorScan, form->DecimalSeparator));

    // The next time the same path is offered, and an existing file is replaced without asking.
    Type(form->Edit2, "2");
    Click(form->Button1);
    QString offered;
    AnswerSaveDialog(QString::fromStdString(folder / "schemat.dyr"), &offered);
    ChooseSave();
    const std::string expected = DirectiveText(form->SunScan, form->SensorScan, form->DecimalSeparator);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form->Saving.Running() && ReadFile(folder / "schemat.dyr") == expected; }));
    EXPECT_EQ(offered, QString::fromStdString(folder / "schemat.dyr"));
}

TEST_F(SavingWindow, LargeRandomSchemeIsMadePreviewedAndSavedWhileTheWindowAnswers)
{
    ChooseMode(form->ComboBox1, 1);
    Type(form->Edit8, "100000");
    Click(form->Button2);
    EXPECT_TRUE(form->Building());
    // Keys go into an edit while the positions are placed and put in order.
    int typed = 0;
    QTimer typing;
    QObject::connect(&typing, &QTimer::timeout, [&] {
        if (!form->Building())
            return;
        ++typed;
        QCoreApplication::postEvent(form->Edit1, new QKeyEvent(QEvent::KeyPress, Qt::Key_7, Qt::NoModifier, "7"));
    });
    typing.start(20);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form->Building(); }, 60000));
    typing.stop();
    QTest::qWait(50);
    EXPECT_GT(typed, 0);
    EXPECT_EQ(form->Edit1->text(), "200" + QString(typed, '7'));
    ASSERT_EQ(form->SunScan.size(), 100000u);
    WaitSettled();
    EXPECT_TRUE(form->PreviewComplete());

    ChooseTab(1);
    Click(form->Button1);
    AnswerSaveDialog(QString::fromStdString(folder / "losowy.dyr"));
    ChooseSave();
    TLicz expected;
    PlanScan(true, "100000", {"", "-80", "80", "", "0", "180"}, form->DecimalSeparator).Build(expected);
    const std::string text = DirectiveText(expected, form->SensorScan, form->DecimalSeparator);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form->Saving.Running() && fs::exists(folder / "losowy.dyr"); }));
    EXPECT_EQ(ReadFile(folder / "losowy.dyr"), text);
}

TEST_F(SavingWindow, StalledReaderStopsNeitherTheWindowNorGenerating)
{
    // About 500 KB of text: more than a pipe holds.
    Type(form->Edit9, "200");
    Type(form->Edit12, "100");
    Click(form->Button2);
    ChooseTab(1);
    Click(form->Button1);
    const std::string expected = DirectiveText(form->SunScan, form->SensorScan, form->DecimalSeparator);
    ASSERT_GT(expected.size(), 400000u);

    const fs::path pipe = folder / "pipe.dyr";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    StalledReader reader(pipe);
    AnswerSaveDialog(QString::fromStdString(pipe));
    ChooseSave();
    ASSERT_TRUE(QTest::qWaitFor([&] { return reader.Waiting() > 0; })) << "nothing was written";
    EXPECT_FALSE(reader.Rescued()) << "the window stood still while the reader took nothing";
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return form->Saving.ProgressBox() && form->Saving.ProgressBox()->isVisible();
    }));
    EXPECT_FALSE(form->Zapisz1->isEnabled());

    // "Generuj" goes ahead meanwhile, and the preview shows its scan; the file gets the scans as
    // they were when the save began.
    Type(form->Edit2, "3");
    Click(form->Button1);
    EXPECT_EQ(form->SensorScan.size(), 30u);
    WaitSettled();
    EXPECT_TRUE(form->Saving.Running());
    const std::string text = reader.ReadAll();
    EXPECT_EQ(text.size(), expected.size());
    EXPECT_TRUE(text == expected);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form->Saving.Running(); }));
    EXPECT_FALSE(form->Saving.ProgressBox()->isVisible());
    EXPECT_TRUE(form->Zapisz1->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(boxes.seen.empty());
}

TEST_F(SavingWindow, LongestNameIsSaved)
{
    Click(form->Button2);
    ChooseTab(1);
    Click(form->Button1);
    // 125 Polish letters and the extension the dialog adds: 254 bytes.
    const QString name = QString(125, QChar(0x17C));
    AnswerSaveDialog(QString::fromStdString(folder.Path().string()) + "/" + name);
    ChooseSave();
    const fs::path file = folder / (name + ".dyr").toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form->Saving.Running() && fs::exists(file); }));
    EXPECT_TRUE(boxes.seen.empty()) << boxes.seen[0].text.toStdString();
    EXPECT_EQ(ReadFile(file), DirectiveText(form->SunScan, form->SensorScan, form->DecimalSeparator));
}

TEST_F(SavingWindow, NothingHappensWithAnEmptyScan)
{
    Click(form->Button2);
    ChooseSave();
    // Frames later still no dialog: the save asked for none.
    ExpectPreviewGoesOn();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(SavingWindow, WriteErrorIsShown)
{
    Click(form->Button2);
    ChooseTab(1);
    Click(form->Button1);
    // A file on a full disk: a link to /dev/full.
    fs::create_symlink("/dev/full", folder / "full.dyr");
    AnswerSaveDialog(QString::fromStdString(folder / "full.dyr"));
    ChooseSave();
    ASSERT_TRUE(boxes.WaitForBoxes(1));  // comes once the dialog is closed
    EXPECT_EQ(boxes.seen[0].text, "Stream write error.");
    EXPECT_EQ(boxes.seen[0].caption, "Trasownik");
    EXPECT_EQ(boxes.seen[0].icon, QMessageBox::Critical);
    EXPECT_EQ(form->SunScan.size(), 200u);
}

TEST_F(SavingWindow, PipeWithoutAReaderIsRefusedAndTheWindowGoesOn)
{
    Click(form->Button2);
    ChooseTab(1);
    Click(form->Button1);
    const fs::path pipe = folder / "pipe.dyr";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    AnswerSaveDialog(QString::fromStdString(pipe));
    ChooseSave();
    ASSERT_TRUE(boxes.WaitForBoxes(1));
    EXPECT_EQ(boxes.seen[0].text, QString::fromStdString("Cannot create file " + pipe.string() + "."));
    EXPECT_EQ(boxes.seen[0].icon, QMessageBox::Critical);
    ExpectPreviewGoesOn();
    EXPECT_TRUE(fs::is_fifo(pipe));
}

TEST_F(GeneratorWindow, PreviewPicture)
{
    const QRgb white = qRgb(255, 255, 255), disc = qRgb(242, 242, 255), black = qRgb(0, 0, 0);
    QImage image = Preview();
    const QPoint centre(image.width() / 2, image.height() / 2);
    EXPECT_EQ(image.pixel(2, 2), white);
    EXPECT_EQ(image.pixel(centre + QPoint(40, -40)), disc);
    // The mark runs from the centre straight down.
    const QColor mark = image.pixelColor(centre + QPoint(0, 60));
    EXPECT_NEAR(mark.red(), 128, 2);
    EXPECT_NEAR(mark.green(), 51, 2);
    EXPECT_EQ(CountPixels(image, black), 0);

    Click(form->Button2);
    image = Preview();
    const int points = CountPixels(image, black);
    EXPECT_GT(points, 200);
    // Turn 0 with tilt 80 lies straight up, 80/90 of the radius from the centre.
    const int radius = qRound(image.height() / 2 / 1.0355 * 80 / 90);
    EXPECT_EQ(image.pixel(centre - QPoint(0, radius)), black);

    // The sensor tab's scan is still empty: the disc and the mark alone.
    ChooseTab(1);
    EXPECT_EQ(CountPixels(Preview(), black), 0);
    ChooseTab(0);
    EXPECT_EQ(CountPixels(Preview(), black), points);
}

TEST_F(GeneratorWindow, UntouchedPreviewRestsAndEachChangeShowsInTheNextFrame)
{
    // What each frame showed: the tab in front, the scan's length and the panel's size.
    struct Shown {
        int tab;
        size_t steps;
        QSize size;
    };
    std::vector<Shown> drawn;
    FrameCounter seen(*form->OGLPanel_safe1, [&] {
        const int tab = form->PageControl1->currentIndex();
        drawn.push_back({tab, (tab == 0 ? form->SunScan : form->SensorScan).size(),
                         form->OGLPanel_safe1->ClientPixels()});
    });
    ASSERT_TRUE(frames->WaitQuiet()) << "an untouched window goes on drawing";
    EXPECT_TRUE(frames->NoFrameFor(1500)) << "an untouched window goes on drawing";

    struct Change {
        const char* what;
        std::function<void()> make;
        std::function<bool(const Shown&)> shown;
    } const changes[] = {
        {"Generuj pressed", [&] { Click(form->Button2); }, [](const Shown& s) { return s.steps == 200; }},
        {"a key press choosing the other tab",
         [&] {
             form->PageControl1->tabBar()->setFocus();
             QTest::keyClick(form->PageControl1->tabBar(), Qt::Key_Right);
         },
         [](const Shown& s) { return s.tab == 1 && s.steps == 0; }},
        {"a tab chosen", [&] { form->PageControl1->setCurrentIndex(0); },
         [](const Shown& s) { return s.tab == 0 && s.steps == 200; }},
        {"a resize", [&] { form->resize(form->width() + 30, form->height() + 20); },
         [](const Shown& s) { return s.size == QSize(434, 407); }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        ASSERT_TRUE(frames->WaitQuiet());
        const size_t before = drawn.size();
        change.make();
        ASSERT_TRUE(QTest::qWaitFor([&] { return drawn.size() > before; }, 10000)) << "no frame";
        EXPECT_TRUE(change.shown(drawn[before])) << "the next frame did not show it";
        ASSERT_TRUE(frames->WaitQuiet()) << "the window goes on drawing after the change";
        EXPECT_TRUE(frames->NoFrameFor(500)) << "the window goes on drawing after the change";
    }
}

TEST_F(GeneratorWindow, ResizingStretchesTheGridAndKeepsTheButtonsRight)
{
    const QRect group = form->GroupBox4->geometry(), button = form->Button2->geometry();
    const int gap = form->TabSheet1->width() - button.right();
    form->resize(form->width() + 100, form->height() + 50);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->centralWidget()->width() == 504; }));
    EXPECT_EQ(form->GroupBox4->geometry(), group.adjusted(0, 0, 100, 0));
    EXPECT_EQ(form->Button2->geometry(), button.translated(100, 0));
    EXPECT_EQ(form->TabSheet1->width() - form->Button2->geometry().right(), gap);
    EXPECT_EQ(form->Panel1->height(), 189);
    EXPECT_EQ(form->OGLPanel_safe1->geometry(), QRect(0, 189, 504, 437));

    // The other tab's controls follow too.
    ChooseTab(1);
    EXPECT_EQ(form->GroupBox1->width(), group.width() + 100);
    EXPECT_EQ(form->Button1->x(), button.x() + 100);
}

TEST_F(GeneratorWindow, PreviewWithoutHeightRaisesNoError)
{
    Click(form->Button2);
    form->resize(form->width(), form->height() - form->OGLPanel_safe1->height());
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->OGLPanel_safe1->height() == 0; }));
    WaitSettled();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    form->resize(404, form->height() + 200);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->OGLPanel_safe1->height() == 200; }));
    EXPECT_GT(CountPixels(Preview(), qRgb(0, 0, 0)), 0);
}

class OpeningWindow : public SavingWindow {
protected:
    // Answers the open dialog by naming a file and pressing Enter; remembers the name offered.
    void AnswerOpenDialog(const QString& path, QString* offered = nullptr)
    {
        boxes.AnswerFileDialog(QFileDialog::AcceptOpen, "plik \"dyrektyw\" (*.dyr)", path, offered);
    }

    // A scheme made elsewhere: the light scan of a grid, the sensor scan of another one edited
    // by hand.
    std::string SchemeText()
    {
        TLicz sun, sensor;
        const char separator = form->DecimalSeparator;
        auto grid = [&](std::vector<std::string> texts) {
            TScanTexts result;
            for (size_t i = 0; i < 6; ++i)
                result[i] = QString::fromStdString(texts[i]).replace(',', QChar(separator)).toStdString();
            return result;
        };
        GenerateScan(sun, grid({"7", "-12,5", "33,25", "4", "10,5", "-20,75"}), separator);
        GenerateScan(sensor, grid({"3", "0", "45", "2", "0", "90"}), separator);
        sensor[2].Vertical *= 2;
        return DirectiveText(sun, sensor, separator);
    }

    // Drops a file on a widget of the window, as a file manager does.
    static void Drop(QWidget* target, const QString& path)
    {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        data.setText(path);
        const QPointF at(target->width() / 2, target->height() / 2);
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(target, &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(target, &drop);
        ASSERT_TRUE(drop.isAccepted());
    }
};

TEST_F(OpeningWindow, OpensASchemeAndSavesItAgain)
{
    EXPECT_EQ(form->Plik1->actions(), (QList<QAction*>{form->Otworz1, form->Zapisz1}));
    EXPECT_EQ(form->Otworz1->text(), "Otwórz");
    EXPECT_EQ(form->Otworz1->shortcut(), QKeySequence("Ctrl+O"));

    const fs::path path = folder / "schemat.dyr";
    const std::string text = SchemeText();
    WriteFile(path, text);
    AnswerOpenDialog(QString::fromStdString(path));
    ChooseOpen();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->SunScan.size() == 28; }));
    EXPECT_EQ(form->SensorScan.size(), 6u);
    const QString separator(QChar(form->DecimalSeparator));
    EXPECT_EQ(Joined(LightEdits()), QString("7 -12,5 33,25 4 10,5 -20,75").replace(",", separator));
    EXPECT_EQ(Joined(SensorEdits()), "20 -80 80 10 0 180");  // no grid behind the edited scan

    // Each tab's preview shows its scan.
    EXPECT_GT(CountPixels(Preview(), qRgb(0, 0, 0)), 0);
    ChooseTab(1);
    EXPECT_GT(CountPixels(Preview(), qRgb(0, 0, 0)), 0);

    // "Zapisz" offers the opened file and writes the same bytes.
    fs::remove(path);
    QString offered;
    AnswerSaveDialog(QString::fromStdString(path), &offered);
    ChooseSave();
    ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(path); }));
    EXPECT_EQ(offered, QString::fromStdString(path));
    ASSERT_TRUE(QTest::qWaitFor([&] { return ReadFile(path).size() == text.size(); }));
    EXPECT_EQ(ReadFile(path), text);

    // "Otwórz" offers the same file next time.
    AnswerOpenDialog(QString::fromStdString(path), &offered);
    offered.clear();
    ChooseOpen();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !offered.isEmpty(); }));
    EXPECT_EQ(offered, QString::fromStdString(path));
}

TEST_F(OpeningWindow, MalformedFileChangesNothing)
{
    Type(form->Edit9, "3");
    Click(form->Button2);
    ASSERT_EQ(form->SunScan.size(), 30u);
    Type(form->Edit10, "-70");
    const TLicz sunBefore = form->SunScan;
    const QString lightBefore = Joined(LightEdits()), sensorBefore = Joined(SensorEdits());

    std::string text = SchemeText();
    text.insert(text.find("[Sensor]"), "0,5 0,000000000\r\n");
    const fs::path path = folder / "zly.dyr";
    WriteFile(path, text);
    AnswerOpenDialog(QString::fromStdString(path));
    ChooseOpen();
    ASSERT_TRUE(boxes.WaitForBoxes(1));
    EXPECT_EQ(boxes.seen[0].text,
              QString::fromStdString(path.string() + ", line 30: a number needs nine decimals: \"0,5\""));
    EXPECT_EQ(boxes.seen[0].caption, "Trasownik");
    EXPECT_EQ(boxes.seen[0].icon, QMessageBox::Critical);
    EXPECT_EQ(form->SunScan.size(), sunBefore.size());
    EXPECT_EQ(DirectiveText(form->SunScan, {}, ','), DirectiveText(sunBefore, {}, ','));
    EXPECT_TRUE(form->SensorScan.empty());
    EXPECT_EQ(Joined(LightEdits()), lightBefore);
    EXPECT_EQ(Joined(SensorEdits()), sensorBefore);
    ExpectPreviewGoesOn();
}

TEST_F(OpeningWindow, DroppedLongFileIsReadBesideTheWindow)
{
    // More than a megabyte: read beside the window, which goes on drawing meanwhile.
    TLicz sun, sensor;
    GenerateScan(sun, {"300", "-90", "90", "200", "0", "360"}, form->DecimalSeparator);
    GenerateScan(sensor, {"2", "-10", "10", "3", "0", "90"}, form->DecimalSeparator);
    const std::string text = DirectiveText(sun, sensor, form->DecimalSeparator);
    ASSERT_GT(text.size(), TForm1::OpenAsideBytes);
    const fs::path path = folder / "dlugi.dyr";
    WriteFile(path, text);

    // Dropped on an edit: the file is opened, its name not typed into the edit.
    Drop(form->Edit10, QString::fromStdString(path));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form->Building() && form->SunScan.size() == 60000; }, 30000));
    EXPECT_EQ(Joined(LightEdits()), "300 -90 90 200 0 360");
    EXPECT_EQ(Joined(SensorEdits()), "2 -10 10 3 0 90");
    EXPECT_EQ(DirectiveText(form->SunScan, form->SensorScan, form->DecimalSeparator), text);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    WaitSettled();

    // Files of other kinds are not taken.
    QMimeData other;
    other.setUrls({QUrl::fromLocalFile(QString::fromStdString(folder / "notatki.txt"))});
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &other, Qt::LeftButton, {});
    QApplication::sendEvent(form.get(), &enter);
    EXPECT_FALSE(enter.isAccepted());
}

}  // namespace
