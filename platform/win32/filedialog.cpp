// The save and open dialogs on Windows: the system's own (GetSaveFileNameW, GetOpenFileNameW),
// which speak the system's language, with the program's Polish title and its filter. The
// working folder stays as it is (the menu finds its pages from it), and an existing file is
// replaced without a question, as everywhere in the programs.

#include "platform/filedialog.h"

#include "platform/pathnames.h"
#include "platform/win32/widetext.h"

#include <windows.h>
#include <commdlg.h>
#include <shlobj.h>

#include <vector>

namespace platform {

namespace {

using win32::Utf8;
using win32::Wide;

// The folder of a path: "" for a bare name, the drive's root for "C:\name".
std::string FolderOf(const std::string& path)
{
    const size_t slash = path.find_last_of("\\/");
    if (slash == std::string::npos)
        return {};
    if (slash == 0 || (slash == 2 && path[1] == ':'))
        return path.substr(0, slash + 1);
    return path.substr(0, slash);
}

std::string NameOf(const std::string& path)
{
    const size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Whether a new file can be made in the folder. Read-only media, folders without the right to
// write and missing folders all say no only when tried: a file is made there and removed at once.
bool CanMakeFileIn(const std::string& folder)
{
    std::wstring probe = win32::ExtendedPath(Wide(folder));
    if (!probe.empty() && probe.back() != L'\\')
        probe += L'\\';
    probe += L".lumidor-" + std::to_wstring(GetCurrentProcessId()) + L".tmp";
    const HANDLE file = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE,
                                    nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle(file);
    return true;
}

// Whether an existing file may be written (opened for writing, nothing changed in it).
bool CanWriteFile(const std::string& path)
{
    const std::wstring name = win32::ExtendedPath(Wide(path));
    const DWORD attributes = GetFileAttributesW(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)))
        return false;
    const HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle(file);
    return true;
}

// The user's documents folder, else the profile folder.
std::string DocumentsFolder()
{
    wchar_t* documents = nullptr;
    std::string folder;
    if (SHGetKnownFolderPath(FOLDERID_Documents, 0, nullptr, &documents) == S_OK)
        folder = Utf8(documents);
    CoTaskMemFree(documents);
    if (!folder.empty())
        return folder;
    wchar_t profile[MAX_PATH];
    const DWORD length = GetEnvironmentVariableW(L"USERPROFILE", profile, MAX_PATH);
    return length > 0 && length < MAX_PATH ? Utf8({profile, length}) : std::string();
}

// "Description|*.a|Other|*.b;*.c" as the dialog takes it: each part ended by a NUL, the list by
// a second one.
std::wstring FilterList(const std::string& filter)
{
    std::wstring list;
    for (const TFileDialog::TFileType& type : TFileDialog::FileTypes(filter))
        list += Wide(type.Description) + L'\0' + Wide(type.Patterns) + L'\0';
    return list;
}

}  // namespace

std::string StartFolder(const std::string& offered)
{
    std::string folder = FolderOf(offered);
    if (folder.empty())
        folder = CurrentDirectory();
    // A file that can be written is offered where it lies, also in a folder where no new file
    // can be made: a save rewrites it there.
    const bool writableFile = !NameOf(offered).empty() && CanWriteFile(offered);
    if (!folder.empty() && (writableFile || CanMakeFileIn(folder)))
        return folder;
    return DocumentsFolder();
}

bool TFileDialog::Run(bool save, const std::string& defaultExt)
{
    const std::string folder = save ? StartFolder(FileName) : FolderOf(FileName);
    const std::wstring initial = Wide(folder.empty() ? CurrentDirectory() : folder);
    const std::wstring filter = FilterList(Filter);
    const std::wstring extension = Wide(defaultExt);
    const std::wstring title = save ? L"Zapisz jako" : L"Otw\u00f3rz";
    // The name alone: a folder in it would take the place of the start folder.
    std::wstring offered = Wide(NameOf(FileName));
    std::vector<wchar_t> chosen(32768);

    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    // Modal over the program's window, as the system's dialogs are.
    dialog.hwndOwner = GetActiveWindow();
    dialog.lpstrFilter = filter.empty() ? nullptr : filter.c_str();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = chosen.data();
    dialog.nMaxFile = DWORD(chosen.size());
    dialog.lpstrInitialDir = initial.c_str();
    dialog.lpstrTitle = title.c_str();
    dialog.lpstrDefExt = extension.empty() ? nullptr : extension.c_str();
    // No question before replacing a file; the working folder kept.
    dialog.Flags = OFN_EXPLORER | OFN_NOCHANGEDIR | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_ENABLESIZING |
                   (save ? 0 : OFN_FILEMUSTEXIST);
    for (;;) {
        offered.copy(chosen.data(), std::min(offered.size(), chosen.size() - 1));
        chosen[std::min(offered.size(), chosen.size() - 1)] = L'\0';
        if (save ? GetSaveFileNameW(&dialog) : GetOpenFileNameW(&dialog))
            break;
        // An offered name the system refuses ("a*b", say) would keep the dialog from opening at
        // all: it opens with an empty name instead. Anything else is a cancel.
        if (CommDlgExtendedError() != FNERR_INVALIDFILENAME || offered.empty())
            return false;
        offered.clear();
    }
    FileName = Utf8(chosen.data());
    if (save)
        FileName = WithDefaultExtension(FileName, defaultExt);
    return true;
}

}  // namespace platform
