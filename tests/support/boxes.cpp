/*
 * Drives the program's message boxes and file dialogs with X input while the FLTK event loop runs.
 * For boxes, a repeating timer compares serials to find new ones, records them, and answers the
 * newest one when it has been open long enough. For file dialogs, a single global hook is armed
 * before the dialog opens, and the dialog's code calls it. Both routes end in the same helpers,
 * which wait for the window, then put the pointer on it before pressing anything.
 */
#include "boxes.h"

#include "screen.h"
#include "ui.h"

#include "platform/filedialog.h"
#include "platform/fltk/filedialog.h"
#include "platform/fltk/windowhandle.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_File_Chooser.H>
#include <FL/Fl_Window.H>

#include <gtest/gtest.h>

namespace testsupport {

namespace {

// Depth-first search in child order, so the first visible button with exactly this label wins. A
// button without a label is skipped, since comparing a null label would crash.
Fl_Button* ButtonIn(const Fl_Group* group, const std::string& label)
{
    for (int i = 0; i < group->children(); ++i) {
        Fl_Widget* child = group->child(i);
        if (auto* button = dynamic_cast<Fl_Button*>(child); button && button->visible() && button->label() &&
                                                            label == button->label())
            return button;
        if (const Fl_Group* inner = child->as_group())
            if (Fl_Button* button = ButtonIn(inner, label))
                return button;
    }
    return nullptr;
}

}  // namespace

bool ClickButtonIn(const Fl_Window* window, const std::string& label)
{
    WaitViewable(window);
    // A press that opened the window holds the pointer to the window it was pressed in.
    ReleaseHeldButtons();
    Fl_Button* button = ButtonIn(window, label);
    if (!button)
        return false;
    // The point is relative to the button: an 80 by 24 button is pressed at (40, 12).
    ClickAt(button, button->w() / 2, button->h() / 2);
    return true;
}

void PressKeyOn(const Fl_Window* window, int key, bool alt)
{
    WaitViewable(window);
    ReleaseHeldButtons();
    MoveMouseTo(window, 4, 4);
    PressKey(key, false, alt);
}

Answer AnswerByClick(const std::string& label)
{
    // The label is captured by value, because the Answer may be kept in a table and run long after
    // this call. A missing button is reported as a non-fatal failure, so the test goes on.
    return {"a click on " + label, [label](const Fl_Window* window) {
        if (!ClickButtonIn(window, label))
            ADD_FAILURE() << "no button " << label;
    }};
}

Answer AnswerByKey(const std::string& name, int key)
{
    return {name, [key](const Fl_Window* window) { PressKeyOn(window, key); }};
}

void ClickBoxButton(const platform::TOpenBox& box, int index)
{
    // An index outside the box's buttons throws std::out_of_range from at(); a negative one turns
    // into a huge size_t and throws too.
    ClickButtonIn(platform::fltk::WindowOf(box.window), box.buttons.at(size_t(index)));
}

void PressBoxKey(const platform::TOpenBox& box, int key, bool alt)
{
    PressKeyOn(platform::fltk::WindowOf(box.window), key, alt);
}

BoxWatcher::BoxWatcher(int keepOpenMs, std::function<void()> onOpen, std::function<void()> onClose)
    : m_keepOpenMs(keepOpenMs), m_onOpen(std::move(onOpen)), m_onClose(std::move(onClose))
{
    // The timer holds a raw pointer to this object, which is why the class can't be copied and the
    // destructor must take the timer away.
    Fl::add_timeout(0.01, Poll, this);
}

BoxWatcher::~BoxWatcher()
{
    Fl::remove_timeout(Poll, this);
}

bool BoxWatcher::WaitForBoxes(size_t count, int timeoutMs)
{
    // Only Poll adds to `seen`, so the loop has to run for the count to grow. Boxes recorded
    // before the call count as well, and a counted box may still be unanswered.
    return WaitUntil([&] { return seen.size() >= count; }, timeoutMs);
}

int BoxWatcher::VisibleBoxes()
{
    return int(platform::OpenMessageBoxes().size());
}

void BoxWatcher::Poll(void* data)
{
    auto* self = static_cast<BoxWatcher*>(data);
    // Rearmed before anything else, so that polling goes on inside the event loop an answer may
    // run.
    Fl::repeat_timeout(0.01, Poll, data);
    const std::vector<platform::TOpenBox> open = platform::OpenMessageBoxes();
    for (const platform::TOpenBox& box : open) {
        // Relies on serials that grow: with 3 recorded, an open box 3 is skipped and box 4 is new.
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
        // Both marks are set before the answer runs, since a nested Poll may still find this box
        // open and must not answer it again.
        self->m_lastAnswered = open.back().serial;
        self->m_answering = true;
        self->answer(open.back());
        self->m_answering = false;
        // A box that opened during the answer gets its full keepOpenMs counted from here.
        self->m_openedAt = std::chrono::steady_clock::now();
    }
}

void OnNextFileDialog(std::function<void(Fl_File_Chooser&)> answer, std::string* offered, std::string* filter)
{
    // The hook is one global slot, so arming it again replaces an answer not yet used. `offered`
    // and `filter` are plain pointers and must outlive the dialog.
    platform::fltk::AnswerFileDialogForTests = [answer, offered, filter](Fl_File_Chooser& chooser) {
        // Once only: the hook is let go of, and this call with it, so it first takes what it
        // needs out of itself.
        const auto typing = answer;
        std::string* const offeredTo = offered;
        std::string* const filterTo = filter;
        platform::fltk::AnswerFileDialogForTests = nullptr;
        // Read before any key is typed, while the chooser still holds its own proposal.
        if (offeredTo)
            *offeredTo = chooser.value() ? chooser.value() : "";
        if (filterTo)
            *filterTo = chooser.filter() ? chooser.filter() : "";
        // The keys go to the window under the pointer (there is no window manager to give the
        // focus).
        Fl_Window* dialog = chooser.showHiddenButton->window();
        WaitViewable(dialog);
        MoveMouseTo(dialog, 5, 5);
        // The hook is already empty here, so the answer may arm it for a following dialog.
        typing(chooser);
    };
}

namespace {

void TypeName(const std::string& typed)
{
    TypeText(typed);
    // Delete takes away what the dialog offers to complete the name with, as a user would.
    PressKey(FL_Delete);
}

void TypeAndConfirm(const std::string& typed)
{
    // Delete comes before Enter, otherwise a completed name could be confirmed in place of the
    // typed one.
    TypeName(typed);
    PressKey(FL_Enter);
}

}  // namespace

void AnswerFileDialog(const std::string& path, std::string* offered, std::string* filter)
{
    OnNextFileDialog([path](Fl_File_Chooser&) {
        PressKey('a', /*ctrl=*/true);
        TypeAndConfirm(path);
    }, offered, filter);
}

void AnswerFileDialog(const Answer& answer, const std::string& path)
{
    OnNextFileDialog([answer, path](Fl_File_Chooser& chooser) {
        // With an empty path even Ctrl+A is left out, so the name the dialog proposed stays
        // untouched.
        if (!path.empty()) {
            PressKey('a', /*ctrl=*/true);
            TypeName(path);
        }
        answer.give(chooser.showHiddenButton->window());
    });
}

void TypeIntoFileDialog(const std::string& typed)
{
    OnNextFileDialog([typed](Fl_File_Chooser&) { TypeAndConfirm(typed); });
}

void CancelFileDialog()
{
    OnNextFileDialog([](Fl_File_Chooser&) { PressKey(FL_Escape); });
}

}  // namespace testsupport
