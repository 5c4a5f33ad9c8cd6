// Makes the CD's picture of Trasownik with the program's own window: on the tab "Światło" the
// starting grid is generated with "Generuj", and once the preview shows the whole scan the
// window's content is taken from the screen, exactly the window and nothing around it.
// Usage: trasownik_picture OUTPUT.png (needs a display of its own: the build runs it in Xvfb)

#include "generator/unit1.h"
#include "platform/appshell.h"

#include <QPixmap>
#include <QScreen>
#include <QTest>

#include <cstdio>

namespace {

// Runs the event loop until `done` holds; false after 60 s without.
template <class Condition>
bool WaitFor(Condition done)
{
    return QTest::qWaitFor(done, 60000);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.png\n", argc > 0 ? argv[0] : "trasownik_picture");
        return 2;
    }
    const QString output = QString::fromLocal8Bit(argv[1]);
    int count = 1;
    platform::TApplication application(count, argv, /*maskFloatingPoint=*/true);
    TForm1 form;
    form.show();
    if (!QTest::qWaitForWindowExposed(&form, 60000)) {
        std::fprintf(stderr, "trasownik_picture: the window was not shown.\n");
        return 1;
    }
    // "Generuj" clicked as the user clicks it: the button keeps the focus.
    QTest::mouseClick(form.Button2, Qt::LeftButton);
    // The frame that completed the preview is on the screen once the panel is out of its paint.
    const int swaps = form.OGLPanel_safe1->Swaps();
    if (!WaitFor([&] {
            return form.OGLPanel_safe1->Swaps() > swaps && form.PreviewComplete() && !form.OGLPanel_safe1->Painting();
        })) {
        std::fprintf(stderr, "trasownik_picture: the preview did not complete.\n");
        return 1;
    }
    const QRect window = form.geometry();
    const QImage picture =
        form.screen()->grabWindow(0, window.x(), window.y(), window.width(), window.height()).toImage();
    if (picture.size() != window.size() || !picture.convertToFormat(QImage::Format_RGB888).save(output, "PNG")) {
        std::fprintf(stderr, "trasownik_picture: cannot write %s.\n", argv[1]);
        return 1;
    }
    return 0;
}
