// Work beside the window, the part that is the same on every system: a save as such a job. Each
// back end gives the thread's end on the window's thread, the busy cursor and the progress box.

#include "platform/besidework.h"

#include "platform/application.h"
#include "platform/messagebox.h"
#include "platform/savefile.h"

#include <utility>

namespace platform {

bool TBesideWork::StartSave(const std::string& path, TContent content, std::function<void()> saved,
                            std::function<void()> ended)
{
    return Start(
        [path, content = std::move(content)](const TSaveCancel& cancel) {
            SaveToFile(path, content, TPipeWait::FailWithoutReader, &cancel);
        },
        [this, path, saved = std::move(saved), ended = std::move(ended)](std::exception_ptr error) {
            if (ended)
                ended();
            if (error)
                std::rethrow_exception(error);
            if (m_cancelAsked) {
                const TApplication* application = TApplication::Instance();
                MessageBox(application ? application->Title() : std::string(),
                           "Za późno na anulowanie: plik " + path + " został już zapisany.", TBoxIcon::Information);
            }
            if (saved)
                saved();
        },
        "Zapisywanie pliku\n" + path);
}

}  // namespace platform
