#include "platform/savedialog.h"

#include <QFileDialog>

namespace platform {

QStringList TSaveDialog::NameFilters(const QString& filter)
{
    QStringList result;
    const QStringList parts = filter.split('|');
    for (int i = 0; i + 1 < parts.size(); i += 2)
        result << parts[i] + " (" + QString(parts[i + 1]).replace(';', ' ') + ")";
    return result;
}

namespace {

// Runs the toolkit's own file dialog (the same on every desktop, and driven by the window tests)
// and puts the chosen name into `fileName`; `prepare` sets what differs between saving and opening.
template <class Prepare>
bool RunFileDialog(QWidget* owner, const char* name, const QString& filter, QString& fileName,
                   Prepare prepare)
{
    QFileDialog dialog(owner);
    dialog.setObjectName(name);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    prepare(dialog);
    dialog.setNameFilters(TSaveDialog::NameFilters(filter));
    if (!fileName.isEmpty())
        dialog.selectFile(fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    fileName = dialog.selectedFiles().first();
    return true;
}

}  // namespace

bool TSaveDialog::Execute()
{
    return RunFileDialog(owner, "SaveDialog", Filter, FileName, [this](QFileDialog& dialog) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        dialog.setDefaultSuffix(DefaultExt);
    });
}

bool TOpenDialog::Execute()
{
    return RunFileDialog(owner, "OpenDialog", Filter, FileName, [](QFileDialog& dialog) {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    });
}

}  // namespace platform
