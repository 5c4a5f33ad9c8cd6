#include "platform/filedialog.h"

#include "platform/fltk/filedialog.h"
#include "platform/fltk/modal.h"
#include "platform/pathnames.h"

#include <FL/Fl.H>
#include <FL/Fl_File_Chooser.H>
#include <FL/Fl_File_Input.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Window.H>
#include <FL/filename.H>
#include <FL/fl_ask.H>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <utility>

namespace platform {

std::function<void(Fl_File_Chooser&)> fltk::AnswerFileDialogForTests;

namespace {

// The chooser's own texts, in Polish.
void SpeakPolish()
{
    static bool done = false;
    if (std::exchange(done, true))
        return;
    Fl_File_Chooser::add_favorites_label = "Dodaj do ulubionych";
    Fl_File_Chooser::all_files_label = "Wszystkie pliki (*)";
    Fl_File_Chooser::custom_filter_label = "Własny filtr";
    Fl_File_Chooser::existing_file_label = "Proszę wybrać istniejący plik.";
    Fl_File_Chooser::favorites_label = "Ulubione";
    Fl_File_Chooser::filename_label = "Nazwa pliku:";
    Fl_File_Chooser::filesystems_label = "Systemy plików";
    Fl_File_Chooser::hidden_label = "Pokaż ukryte pliki";
    Fl_File_Chooser::manage_favorites_label = "Ulubione…";
    Fl_File_Chooser::new_directory_label = "Nazwa nowego folderu:";
    Fl_File_Chooser::new_directory_tooltip = "Nowy folder";
    Fl_File_Chooser::preview_label = "Podgląd";
    Fl_File_Chooser::save_label = "Zapisz";
    Fl_File_Chooser::show_label = "Pokaż:";
    fl_cancel = "Anuluj";
    fl_ok = "OK";
    fl_yes = "Tak";
    fl_no = "Nie";
    fl_close = "Zamknij";
}

// A control of the chooser's, found in its window (the chooser keeps its name field and its
// "OK" button to itself).
template <class T>
T* FindControl(const Fl_Group* group)
{
    for (int i = 0; i < group->children(); ++i) {
        Fl_Widget* child = group->child(i);
        if (auto* control = dynamic_cast<T*>(child))
            return control;
        if (const Fl_Group* inner = child->as_group())
            if (T* control = FindControl<T>(inner))
                return control;
    }
    return nullptr;
}

Fl_File_Input* NameField(const Fl_Group* group)
{
    return FindControl<Fl_File_Input>(group);
}

// A name that is there but cannot be followed: a loop of symbolic links, a link to nothing, a
// file in a folder that may not be searched. Opening it is the program's to refuse with the
// reason; the chooser would only ask for an existing file, in a box of its own.
bool ThereButUnreachable(const std::string& path)
{
    if (access(path.c_str(), F_OK) == 0)
        return false;
    struct stat status {};
    return errno != ENOENT || lstat(path.c_str(), &status) == 0;
}

std::string FolderOf(const std::string& path)
{
    // Without its last separator, but for the root's.
    const std::string folder = ExtractFilePath(path);
    return folder.size() > 1 ? folder.substr(0, folder.size() - 1) : folder;
}

std::string WorkingFolder()
{
    char buffer[4096];
    return getcwd(buffer, sizeof buffer) ? buffer : std::string();
}

// The chooser's name field reads what is typed in its own way: a name without a folder is taken
// as one in the program's working folder (not the dialog's), and "~" and "$NAME" are expanded
// as the shell would. So that the name typed is the file's name, whatever it holds, the field's
// text is made a full path in the dialog's folder as it is typed, and a name with "~" or "$" is
// taken as it stands.
class TNameField {
public:
    TNameField(Fl_File_Chooser& chooser, Fl_File_Input& field)
        : m_chooser(chooser), m_field(field), m_callback(field.callback()), m_data(field.user_data())
    {
        field.callback(Typed, this);
    }

private:
    static void Typed(Fl_Widget*, void* self) { static_cast<TNameField*>(self)->Typed(); }

    void Typed()
    {
        std::string text = m_field.value();
        if (text == "/") {
            // The start of a full path: the root folder, not the chooser's list of file systems,
            // which would empty the field and leave the rest to be read from the working folder.
            m_chooser.directory("/");
            m_field.value("/");
            m_field.position(1);
            return;
        }
        if (!text.empty() && text[0] != '/') {
            const char* directory = m_chooser.directory();
            const std::string folder = directory && *directory ? directory : WorkingFolder();
            const int added = int(folder.size()) + (folder == "/" ? 0 : 1);
            const int position = m_field.position(), mark = m_field.mark();
            text = (folder == "/" ? folder : folder + "/") + text;
            m_field.value(text.c_str());
            m_field.position(position + added, mark + added);
        }
        const bool enter =
            Fl::event() == FL_KEYBOARD && (Fl::event_key() == FL_Enter || Fl::event_key() == FL_KP_Enter);
        if (!(m_chooser.type() & Fl_File_Chooser::CREATE) && ThereButUnreachable(text)) {
            // Taken as it stands, with Enter or "OK", for the program to say why it cannot be read.
            if (enter)
                m_chooser.hide();
            else if (auto* ok = FindControl<Fl_Return_Button>(m_chooser.showHiddenButton->window()))
                ok->activate();
            return;
        }
        if (text.find_first_of("~$") == std::string::npos) {
            m_callback(&m_field, m_data);
            return;
        }
        // The chooser would expand it: Enter takes it as it stands, a folder is opened.
        if (!enter)
            return;
        if (fl_filename_isdir(text.c_str()))
            m_chooser.directory(text.c_str());
        else
            m_chooser.hide();
    }

    Fl_File_Chooser& m_chooser;
    Fl_File_Input& m_field;
    Fl_Callback* m_callback;
    void* m_data;
};

}  // namespace

std::string StartFolder(const std::string& offered)
{
    std::string folder = FolderOf(offered);
    if (folder.empty())
        folder = WorkingFolder();
    // A file that can be written is offered where it lies, also in a folder where no new file
    // can be made: a save rewrites it in place.
    const bool writableFile = !offered.empty() && !fl_filename_isdir(offered.c_str()) &&
                              access(offered.c_str(), W_OK) == 0;
    if (!folder.empty() && (writableFile || access(folder.c_str(), W_OK | X_OK) == 0))
        return folder;
    const char* home = std::getenv("HOME");
    return home && *home ? home : "/";
}

std::string TFileDialog::ChooserFilter(const std::string& filter)
{
    std::string result;
    for (TFileType type : FileTypes(filter)) {
        // "*.a;*.b" is "{*.a,*.b}" to the chooser.
        if (type.Patterns.find(';') != std::string::npos) {
            for (char& c : type.Patterns)
                if (c == ';')
                    c = ',';
            type.Patterns = '{' + type.Patterns + '}';
        }
        if (!result.empty())
            result += '\t';
        result += type.Description + " (" + type.Patterns + ")";
    }
    return result;
}

bool TFileDialog::Run(bool save, const std::string& defaultExt)
{
    SpeakPolish();
    const std::string folder = save ? StartFolder(FileName) : FolderOf(FileName);
    const std::string start = (folder.empty() ? WorkingFolder() : folder) + "/" + ExtractFileName(FileName);

    Fl_File_Chooser chooser(start.c_str(), ChooserFilter(Filter).c_str(),
                            save ? Fl_File_Chooser::CREATE : Fl_File_Chooser::SINGLE,
                            save ? "Zapisz jako" : "Otwórz");
    chooser.preview(0);
    std::optional<TNameField> nameField;
    if (Fl_File_Input* field = NameField(chooser.showHiddenButton->window()))
        nameField.emplace(chooser, *field);
    chooser.show();
    // The name field holds the folder and the offered name, the name selected: what is typed
    // takes its place, as in any desktop's dialog.
    if (Fl_File_Input* field = NameField(chooser.showHiddenButton->window())) {
        field->position(field->size(), int(ExtractFilePath(field->value()).size()));
    }
    if (fltk::AnswerFileDialogForTests)
        fltk::AnswerFileDialogForTests(chooser);
    fltk::RunModal(chooser);
    if (!chooser.value() || !*chooser.value())
        return false;
    FileName = save ? WithDefaultExtension(chooser.value(), defaultExt) : chooser.value();
    return true;
}

}  // namespace platform
