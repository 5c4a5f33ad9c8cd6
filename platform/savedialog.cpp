/*
 * Asks the user for a file name through Qt's modal file dialog, either to save or to open. Each
 * Execute builds a fresh dialog from the fields the caller has set and puts its answer in
 * FileName.
 */
#include "platform/savedialog.h"

#include <QFileDialog>

namespace platform {

QStringList TSaveDialog::NameFilters(const QString& filter)
{
    QStringList result;
    const QStringList parts = filter.split('|');
    // Parts are taken in pairs: "Text|*.txt;*.md" becomes "Text (*.txt *.md)". A last description
    // without a pattern is dropped, and an empty filter gives an empty list.
    for (int i = 0; i + 1 < parts.size(); i += 2)
        result << parts[i] + " (" + QString(parts[i + 1]).replace(';', ' ') + ")";
    return result;
}

bool TSaveDialog::Execute()
{
    // The toolkit's own dialog: the same on every desktop, and driven by the window tests.
    QFileDialog dialog(owner);
    dialog.setObjectName("SaveDialog");
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setNameFilters(NameFilters(Filter));
    dialog.setDefaultSuffix(DefaultExt);
    if (!FileName.isEmpty())
        dialog.selectFile(FileName);
    // Returning before FileName is assigned keeps the caller's earlier path after a cancel.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    FileName = dialog.selectedFiles().first();
    return true;
}

bool TOpenDialog::Execute()
{
    QFileDialog dialog(owner);
    dialog.setObjectName("OpenDialog");
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // This mode accepts a single existing file, so the first selected entry is the whole choice.
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setNameFilters(TSaveDialog::NameFilters(Filter));
    if (!FileName.isEmpty())
        dialog.selectFile(FileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    FileName = dialog.selectedFiles().first();
    return true;
}

}  // namespace platform
