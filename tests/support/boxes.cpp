#include "boxes.h"

#include "screen.h"
#include "ui.h"

#include "platform/filedialog.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_File_Chooser.H>
#include <FL/Fl_Window.H>

#include <cstring>

namespace testsupport {

void ClickBoxButton(const platform::TOpenBox& box, int index)
{
    WaitViewable(box.window);
    ReleaseHeldButtons();
    for (int i = 0; i < box.window->children(); ++i) {
        Fl_Widget* child = box.window->child(i);
        if (child->label() && child->label() == box.buttons.at(size_t(index)) && dynamic_cast<Fl_Button*>(child)) {
            ClickAt(child, child->w() / 2, child->h() / 2);
            return;
        }
    }
}

void PressBoxKey(const platform::TOpenBox& box, int key, bool alt)
{
    WaitViewable(box.window);
    ReleaseHeldButtons();
    MoveMouseTo(box.window, 4, 4);
    PressKey(key, false, alt);
}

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
    if (!self->m_answering && !open.empty() && open.back().serial > self->m_lastAnswered &&
        std::chrono::steady_clock::now() - self->m_openedAt >= std::chrono::milliseconds(self->m_keepOpenMs)) {
        if (self->m_onClose)
            self->m_onClose();
        self->m_lastAnswered = open.back().serial;
        self->m_answering = true;
        self->answer(open.back());
        self->m_answering = false;
        self->m_openedAt = std::chrono::steady_clock::now();
    }
}

namespace {

// The keys go to the window under the pointer (there is no window manager to give the focus).
void AnswerNextFileDialog(std::function<void(Fl_File_Chooser&)> keys, std::string* offered = nullptr,
                          std::string* filter = nullptr)
{
    platform::TFileDialog::AnswerForTests = [keys, offered, filter](Fl_File_Chooser& chooser) {
        // Once only: the hook is let go of, and this call with it, so it keeps what it needs.
        const auto typing = keys;
        platform::TFileDialog::AnswerForTests = nullptr;
        if (offered)
            *offered = chooser.value() ? chooser.value() : "";
        if (filter)
            *filter = chooser.filter() ? chooser.filter() : "";
        Fl_Window* dialog = chooser.showHiddenButton->window();
        WaitViewable(dialog);
        MoveMouseTo(dialog, 5, 5);
        typing(chooser);
    };
}

void TypeAndConfirm(const std::string& typed)
{
    TypeText(typed);
    // Delete takes away what the dialog offers to complete the name with, as a user would.
    PressKey(FL_Delete);
    PressKey(FL_Enter);
}

}  // namespace

void AnswerFileDialog(const std::string& path, std::string* offered, std::string* filter)
{
    AnswerNextFileDialog([path](Fl_File_Chooser&) {
        PressKey('a', /*ctrl=*/true);
        TypeAndConfirm(path);
    }, offered, filter);
}

void TypeIntoFileDialog(const std::string& typed)
{
    AnswerNextFileDialog([typed](Fl_File_Chooser&) { TypeAndConfirm(typed); });
}

void CancelFileDialog()
{
    AnswerNextFileDialog([](Fl_File_Chooser&) { PressKey(FL_Escape); });
}

}  // namespace testsupport
