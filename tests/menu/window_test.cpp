// The menu window under Xvfb with the real browser engine, on a CD staged in a temporary folder
// whose programs are start recorders.

#include "files.h"
#include "modal.h"
#include "startrecords.h"

#include "menu/unit1.h"

#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <optional>
#include <set>

#if defined(__SANITIZE_ADDRESS__)
// The browser engine, built without the sanitizer, frees some of its own objects with a sized
// delete of another size (in its page teardown); that is the engine's affair, not the menu's.
extern "C" const char* __asan_default_options()
{
    return "new_delete_type_mismatch=0";
}
#endif

namespace fs = std::filesystem;
using testsupport::ModalWatcher;
using testsupport::PlaceRecorder;
using testsupport::ReadStarts;
using testsupport::StartRecord;
using testsupport::TempFolder;
using testsupport::WaitForStarts;

namespace {

constexpr int LoadTimeoutMs = 30000;

// The browser engine refuses its sandbox in a process of the superuser. cdmenu then hands the
// engine its switch on its own command line; the suite's shared main program does not, so the
// engine's environment variable does it, before the engine starts with the first view.
const bool SandboxOffForRoot = [] {
    if (geteuid() == 0)
        setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    return true;
}();

// A copy of the staged CD's pages and pictures in a temporary folder, the start recorder at the
// table's paths of Zoraridaradav and Trasownik, no Wynikator; the test runs from its root.
class StagedCd : public testing::Test {
protected:
    void Stage(const std::string& folderName = "Lumidor CD")
    {
        Root = Temp.Path() / folderName;
        fs::create_directories(Root);
        fs::copy(fs::path(STAGED_CD) / "Software", Root / "Software", fs::copy_options::recursive);
        PlaceRecorder(Program(1));
        PlaceRecorder(Program(2));
        InRoot.emplace(Root);
    }

    fs::path Program(int topic) const
    {
        static const char* const names[] = {"", "Zoraridaradav", "Trasownik", "Wynikator"};
        return Root / "Software" / names[topic] / names[topic];
    }

    static QUrl PageUrl(const fs::path& page) { return QUrl::fromLocalFile(QString::fromStdString(page.string())); }

    // Waits until the view has finished loading `url`; returns whether it loaded.
    static bool WaitForLoad(platform::TWebBrowser* view, QSignalSpy& finished, const QUrl& url)
    {
        bool ok = false;
        (void)QTest::qWaitFor(
            [&] {
                while (!finished.isEmpty()) {
                    ok = finished.takeFirst().at(0).toBool();
                    if (view->url() == url)
                        return true;
                }
                return false;
            },
            LoadTimeoutMs);
        return ok && view->url() == url;
    }

    static QString RunScript(QWebEnginePage* page, const QString& script)
    {
        QVariant result;
        bool done = false;
        page->runJavaScript(script, [&](const QVariant& value) {
            result = value;
            done = true;
        });
        if (!QTest::qWaitFor([&] { return done; }, LoadTimeoutMs))
            return QStringLiteral("(no answer from the page)");
        return result.toString();
    }

    static int VisibleTopLevels()
    {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            n += w->isVisible();
        return n;
    }

    TempFolder Temp;
    fs::path Root;
    std::optional<testsupport::InFolder> InRoot;  // back where the suite was, before Temp goes
};

TEST_F(StagedCd, WindowOpensOnTheStartPageOfTheFolderItWasStartedFrom)
{
    Stage();
    TForm1 form;
    QSignalSpy finished(form.WebBrowser1, &QWebEngineView::loadFinished);
    EXPECT_EQ(form.BaseFolder, Root.string() + "/");
    EXPECT_EQ(form.CurrentTopic, 0);
    EXPECT_FALSE(form.Button1->isEnabled());

    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_EQ(form.windowTitle(), "CD-ROM Content");
    EXPECT_EQ(form.size(), QSize(673, 439));
    EXPECT_EQ(form.minimumSize(), form.maximumSize());
    EXPECT_EQ(form.WebBrowser1->geometry(), QRect(233, 0, 440, 389));
    const QPoint offCentre = form.frameGeometry().center() - form.screen()->availableGeometry().center();
    EXPECT_LE(offCentre.manhattanLength(), 2);
    EXPECT_FALSE(form.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(WaitForLoad(form.WebBrowser1, finished, PageUrl(Root / "Software/main.html")));
}

TEST_F(StagedCd, ClosingTheWindowEndsTheProgramButNotTheProgramsItStarted)
{
    Stage();
    setenv("START_RECORDER_LINGER_MS", "10000", 1);
    TForm1 form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QTest::mouseClick(form.BitBtn2, Qt::LeftButton);
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    unsetenv("START_RECORDER_LINGER_MS");
    const auto starts = WaitForStarts(Program(2), 1);
    ASSERT_EQ(starts.size(), 1u);

    QTimer::singleShot(100, &form, &QWidget::close);
    QTimer::singleShot(20000, qApp, [] { QCoreApplication::exit(1); });  // the loop did not end
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_EQ(kill(starts[0].pid, 0), 0) << "the started program ended with the menu";
    kill(starts[0].pid, SIGTERM);
}

TEST_F(StagedCd, FromTheRootTheBaseFolderGetsNoSecondSeparatorAndAMissingPageIsNotReported)
{
    Stage();
    fs::current_path("/");
    ModalWatcher boxes;
    TForm1 form;
    QSignalSpy finished(form.WebBrowser1, &QWebEngineView::loadFinished);
    form.show();
    EXPECT_EQ(form.BaseFolder, "/");
    // There are no pages below the root: the engine shows its own error page.
    EXPECT_FALSE(WaitForLoad(form.WebBrowser1, finished, PageUrl("/Software/main.html")));
    QTest::mouseClick(form.BitBtn3, Qt::LeftButton);
    EXPECT_FALSE(WaitForLoad(form.WebBrowser1, finished, PageUrl("/Software/Wynikator/main.html")));
    EXPECT_TRUE(form.Button1->isEnabled());
    EXPECT_TRUE(boxes.seen.empty());
}

TEST_F(StagedCd, TopicsShowTheirPagesAndArmTheStartButtonForGood)
{
    Stage();
    TForm1 form;
    form.show();
    QSignalSpy started(form.WebBrowser1, &QWebEngineView::loadStarted);
    QSignalSpy finished(form.WebBrowser1, &QWebEngineView::loadFinished);
    const struct {
        QPushButton* button;
        int topic;
        const char* page;
    } clicks[] = {
        {form.BitBtn2, 2, "Software/Trasownik/main.html"},
        {form.BitBtn1, 1, "Software/Zoraridaradav/main.html"},
        {form.BitBtn1, 1, "Software/Zoraridaradav/main.html"},  // the page shown is requested again
        {form.BitBtn3, 3, "Software/Wynikator/main.html"},
    };
    EXPECT_FALSE(form.Button1->isEnabled());
    ASSERT_TRUE(WaitForLoad(form.WebBrowser1, finished, PageUrl(Root / "Software/main.html")));
    for (const auto& click : clicks) {
        const int loadsStarted = started.count();
        QTest::mouseClick(click.button, Qt::LeftButton);
        EXPECT_EQ(form.CurrentTopic, click.topic);
        EXPECT_TRUE(form.Button1->isEnabled());
        EXPECT_TRUE(WaitForLoad(form.WebBrowser1, finished, PageUrl(Root / click.page))) << click.page;
        EXPECT_GT(started.count(), loadsStarted) << click.page;
    }
}

TEST_F(StagedCd, StartButtonStartsTheProgramOfTheTopicChosenLast)
{
    Stage();
    TForm1 form;
    form.show();
    QTest::mouseClick(form.BitBtn2, Qt::LeftButton);
    QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
    QTest::mouseClick(form.Button1, Qt::LeftButton);

    const auto starts = WaitForStarts(Program(1), 1);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].argv, std::vector<std::string>{Program(1).string()});
    EXPECT_EQ(starts[0].workingFolder, Root.string());
    EXPECT_TRUE(ReadStarts(Program(2)).empty());
}

TEST_F(StagedCd, ThreePressesStartThreeProcesses)
{
    Stage();
    TForm1 form;
    form.show();
    QTest::mouseClick(form.BitBtn2, Qt::LeftButton);
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(form.Button1, Qt::LeftButton);

    const auto starts = WaitForStarts(Program(2), 3);
    ASSERT_EQ(starts.size(), 3u);
    std::set<int> pids;
    for (const StartRecord& start : starts) {
        pids.insert(start.pid);
        EXPECT_EQ(start.argv.size(), 1u);
        EXPECT_EQ(start.workingFolder, Root.string());
    }
    EXPECT_EQ(pids.size(), 3u);
}

TEST_F(StagedCd, TopicWithoutItsProgramDoesNothingVisible)
{
    Stage();
    ModalWatcher boxes;
    TForm1 form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    const int windows = VisibleTopLevels();
    QTest::mouseClick(form.BitBtn3, Qt::LeftButton);
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    // Nothing to wait for: this proves that no box and no window come after all.
    QTest::qWait(500);
    EXPECT_TRUE(boxes.seen.empty());
    EXPECT_EQ(VisibleTopLevels(), windows);
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(ReadStarts(Program(1)).empty());
    EXPECT_TRUE(ReadStarts(Program(2)).empty());
}

TEST_F(StagedCd, EveryPageLoadsWithItsTitleStyleAndPictures)
{
    Stage();
    TForm1 form;
    QSignalSpy finished(form.WebBrowser1, &QWebEngineView::loadFinished);
    form.show();
    const struct {
        QPushButton* button;  // nullptr: the start page
        const char* page;
        const char* title;
        int pictures;
    } pages[] = {
        {nullptr, "Software/main.html", "Lumidor – płyta prezentacyjna", 1},
        {form.BitBtn1, "Software/Zoraridaradav/main.html", "Zasada działania", 1},
        {form.BitBtn2, "Software/Trasownik/main.html", "Schematy pomiarowe", 1},
        {form.BitBtn3, "Software/Wynikator/main.html", "Wizualizator wyników", 0},
    };
    for (const auto& page : pages) {
        if (page.button)
            QTest::mouseClick(page.button, Qt::LeftButton);
        ASSERT_TRUE(WaitForLoad(form.WebBrowser1, finished, PageUrl(Root / page.page))) << page.page;
        QWebEnginePage* engine = form.WebBrowser1->page();
        EXPECT_EQ(engine->title(), QString::fromUtf8(page.title));
        // The style sheet is in force: the heading carries its rule.
        EXPECT_EQ(RunScript(engine, "getComputedStyle(document.querySelector('h1')).borderBottomStyle"), "solid")
            << page.page;
        const QString loaded = RunScript(
            engine, "Array.from(document.images).map(i => i.complete && i.naturalWidth > 0 ? 'ok' : i.src).join(' ')");
        EXPECT_EQ(loaded, QStringList(QList<QString>(page.pictures, "ok")).join(' ')) << page.page;
        // Nothing the page needs lies outside the CD's folder.
        EXPECT_EQ(RunScript(engine, "Array.from(document.querySelectorAll('[src],[href]'))"
                                    ".map(e => e.src || e.href).filter(u => !u.startsWith('file://')).join(' ')"),
                  "")
            << page.page;
    }
}

// Folder names that a shell would read as commands, patterns or several words.
struct FolderCase {
    const char* name;
    const char* folder;
};

void PrintTo(const FolderCase& c, std::ostream* os)
{
    *os << c.folder;
}

class StagedCdIn : public StagedCd, public testing::WithParamInterface<FolderCase> {};

TEST_P(StagedCdIn, StartTheTopicsProgramAndNothingElse)
{
    Stage(GetParam().folder);
    PlaceRecorder(Temp.Path() / "a");  // what a split at a blank or ";" would start instead
    TForm1 form;
    QSignalSpy finished(form.WebBrowser1, &QWebEngineView::loadFinished);
    form.show();
    EXPECT_TRUE(WaitForLoad(form.WebBrowser1, finished, PageUrl(Root / "Software/main.html")));
    QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
    QTest::mouseClick(form.Button1, Qt::LeftButton);

    const auto starts = WaitForStarts(Program(1), 1);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].argv, std::vector<std::string>{Program(1).string()});
    // Nothing to wait for: this proves that nothing else starts, giving a shell that ran the
    // line time to run what it would have run besides.
    QTest::qWait(200);
    EXPECT_EQ(ReadStarts(Program(1)).size(), 1u);
    EXPECT_TRUE(ReadStarts(Temp.Path() / "a").empty());
    EXPECT_FALSE(fs::exists(Root / "canary"));
    EXPECT_FALSE(fs::exists(Temp.Path() / "canary"));
}

INSTANTIATE_TEST_SUITE_P(Folders, StagedCdIn,
                         testing::Values(FolderCase{"Blanks", "a b"},
                                         FolderCase{"Semicolons", "a;touch canary;b"},
                                         FolderCase{"CommandSubstitution", "a$(touch canary)"},
                                         FolderCase{"QuotesAndStar", "a'b\"c*"},
                                         FolderCase{"PolishLettersHashQuestionMark", "Płyta #1?"}),
                         [](const testing::TestParamInfo<FolderCase>& info) { return info.param.name; });

TEST_F(StagedCd, UnreadableStartFolderIsReportedAndTheWindowStaysUsable)
{
    Stage();
    // The folder the menu is started from is removed under it: there is no base folder.
    const fs::path gone = Temp.Path() / "gone";
    fs::create_directory(gone);
    fs::current_path(gone);
    fs::remove(gone);

    ModalWatcher boxes;
    TForm1 form;
    form.show();
    ASSERT_TRUE(boxes.WaitForBoxes(1));
    EXPECT_EQ(boxes.seen[0].text, "The page's location is not a full path: Software/main.html.");
    EXPECT_EQ(boxes.seen[0].icon, QMessageBox::Critical);

    QTest::mouseClick(form.BitBtn2, Qt::LeftButton);
    ASSERT_TRUE(boxes.WaitForBoxes(2));
    EXPECT_EQ(form.CurrentTopic, 2);
    EXPECT_FALSE(form.Button1->isEnabled());  // the handler ended at the failing navigate call
    EXPECT_TRUE(form.isVisible());
}

}  // namespace
