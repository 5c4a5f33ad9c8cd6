#include "boxes.h"

#include "ui.h"

#include "platform/filedialog.h"

#include <FL/Fl.H>
#include <FL/Fl_File_Chooser.H>

namespace testsupport {

BoxWatcher::BoxWatcher(int keepOpenMs, std::function<void()> onOpen, std::function<void()> onClose)
    : m_keepOpenMs(keepOpenMs), m_onOpen(std::move(onOpen)), m_onClose(std::move(onClose))
{
    Fl::add_timeout(0.01, Poll, this);
}

BoxWatcher::~BoxWatcher()
{
    Fl::remove_timeout(Poll, this);
}

bool BoxWatcher::WaitForBoxes(size_t count, int timeoutMs)
{
    return WaitUntil([&] { return seen.size() >= count; }, timeoutMs);
}

int BoxWatcher::VisibleBoxes()
{
    return int(platform::OpenMessageBoxes().size());
}

void BoxWatcher::Poll(void* data)
{
    auto* self = static_cast<BoxWatcher*>(data);
    Fl::repeat_timeout(0.01, Poll, data);
    const std::vector<platform::TOpenBox> open = platform::OpenMessageBoxes();
    for (const platform::TOpenBox& box : open) {
        if (box.serial <= self->m_lastRecorded)
            continue;
        self->seen.push_back(box);
        self->m_lastRecorded = box.serial;
        self->m_openedAt = std::chrono::steady_clock::now();
        if (self->m_onOpen)
            self->m_onOpen();
    }
    // The newest box is the one in front, taking the answer.
    if (!open.empty() && open.back().serial > self->m_lastAnswered &&
        std::chrono::steady_clock::now() - self->m_openedAt >= std::chrono::milliseconds(self->m_keepOpenMs)) {
        if (self->m_onClose)
            self->m_onClose();
        self->m_lastAnswered = open.back().serial;
        platform::PressMessageBoxButton(0);
        self->m_openedAt = std::chrono::steady_clock::now();
    }
}

void AnswerFileDialog(const std::string& path, std::string* offered, std::string* filter)
{
    platform::TFileDialog::AnswerForTests = [path, offered, filter](Fl_File_Chooser& chooser) {
        if (offered)
            *offered = chooser.value() ? chooser.value() : "";
        if (filter)
            *filter = chooser.filter() ? chooser.filter() : "";
        chooser.value(path.c_str());
        chooser.hide();
        platform::TFileDialog::AnswerForTests = nullptr;
    };
}

}  // namespace testsupport
