// Pictures of the menu as the user sees it, for the README: at start and with each topic's page.
// Run it from a staged CD's root under a display (xvfb-run):
//   cd build/lumidor-cd && xvfb-run -a -s '-screen 0 1280x1024x24' ../bench/menu_screenshots OUT-FOLDER
// It writes OUT-FOLDER/cdmenu-start.png, cdmenu-topic-1.png to cdmenu-topic-3.png, and
// cdmenu-context-menu.png (the heading of topic 2's page selected, the right-click menu open).

#include "menu/unit1.h"
#include "platform/appshell.h"
#include "platform/webbrowser.h"

#include <QLoggingCategory>
#include <QMenu>
#include <QPixmap>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <cstdio>

namespace {

// Waits for the view's next finished load, then a moment for the page to reach the screen.
bool WaitForPage(QSignalSpy& finished)
{
    const bool loaded = finished.wait(30000);
    QTest::qWait(500);
    return loaded;
}

bool Save(const TForm1& form, const QString& file, const QWidget* menu = nullptr)
{
    // The window, and the menu open over it, as they are on the screen.
    QRect area = form.geometry();
    if (menu)
        area = area.united(menu->geometry());
    const QPixmap picture = form.screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
    const bool saved = picture.save(file);
    std::printf("%s %s\n", saved ? "wrote" : "could not write", qPrintable(file));
    return saved;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUT-FOLDER (run from the CD's root)\n", argv[0]);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
    platform::TWebEngineArguments arguments(1, argv);
    platform::TApplication application(arguments.Count(), arguments.Values());
    TForm1 form;
    QSignalSpy finished(form.WebBrowser1, &QWebEngineView::loadFinished);
    form.show();
    bool ok = WaitForPage(finished) && Save(form, folder + QStringLiteral("/cdmenu-start.png"));
    const QPushButton* buttons[] = {form.BitBtn1, form.BitBtn2, form.BitBtn3};
    for (int topic = 1; topic <= 3 && ok; ++topic) {
        QTest::mouseClick(const_cast<QPushButton*>(buttons[topic - 1]), Qt::LeftButton);
        ok = WaitForPage(finished) && Save(form, folder + QStringLiteral("/cdmenu-topic-%1.png").arg(topic));
    }
    if (ok) {
        // The heading selected and the right-click menu open on it.
        QTest::mouseClick(const_cast<QPushButton*>(buttons[1]), Qt::LeftButton);
        ok = WaitForPage(finished);
        QWidget* surface = form.WebBrowser1->focusProxy();
        // The heading's words dragged over with the mouse.
        const QPoint from(14, 22), word(150, 22);
        QTest::mousePress(surface, Qt::LeftButton, {}, from);
        for (int x = from.x(); x <= word.x(); x += 8)
            QTest::mouseMove(surface, QPoint(x, word.y()), 10);
        QTest::mouseRelease(surface, Qt::LeftButton, {}, word);
        ok = ok && QTest::qWaitFor([&] { return form.WebBrowser1->page()->hasSelection(); }, 10000);
        QTest::mouseClick(surface, Qt::RightButton, {}, word);
        QMenu* menu = nullptr;
        ok = ok && QTest::qWaitFor(
                       [&] {
                           for (QWidget* w : QApplication::topLevelWidgets())
                               if (qobject_cast<QMenu*>(w) && w->isVisible())
                                   menu = static_cast<QMenu*>(w);
                           return menu != nullptr;
                       },
                       10000);
        QTest::qWait(300);
        ok = ok && Save(form, folder + QStringLiteral("/cdmenu-context-menu.png"), menu);
        if (menu)
            menu->close();
    }
    return ok ? 0 : 1;
}
