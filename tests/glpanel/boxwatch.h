#pragma once
// Watches for the application's error boxes while a test runs the event loop: records what each
// box shows and closes it with its OK button after it has been open for a while.

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <vector>

struct SeenBox {
    QString text;
    QString caption;
    QMessageBox::Icon icon;
    QMessageBox::StandardButtons buttons;
};

class ErrorBoxCloser {
public:
    // onOpen runs once per box, as soon as it is seen; onClose right before it is closed.
    explicit ErrorBoxCloser(int keepOpenMs = 0, std::function<void()> onOpen = {},
                            std::function<void()> onClose = {})
        : m_keepOpenMs(keepOpenMs), m_onOpen(std::move(onOpen)), m_onClose(std::move(onClose))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Poll(); });
        m_timer.start(10);
    }

    std::vector<SeenBox> seen;

    static int VisibleBoxes()
    {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<QMessageBox*>(w) && w->isVisible())
                ++n;
        return n;
    }

private:
    void Poll()
    {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        if (box != m_current) {
            m_current = box;
            m_open.start();
            seen.push_back({box->text(), box->windowTitle(), box->icon(), box->standardButtons()});
            if (m_onOpen)
                m_onOpen();
        }
        if (m_current && m_open.elapsed() >= m_keepOpenMs) {
            if (m_onClose)
                m_onClose();
            if (m_current)
                m_current->button(QMessageBox::Ok)->click();
        }
    }

    int m_keepOpenMs;
    std::function<void()> m_onOpen;
    std::function<void()> m_onClose;
    QTimer m_timer;
    QPointer<QMessageBox> m_current;
    QElapsedTimer m_open;
};
