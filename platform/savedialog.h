#pragma once
// The save-file dialog, asking for the name of a file to write, and its counterpart for opening
// a file.

#include <QString>

class QWidget;

namespace platform {

class TSaveDialog {
public:
    explicit TSaveDialog(QWidget* owner) : owner(owner) {}

    // File types as "Description|*.ext|Description|*.a;*.b"; the first one is selected.
    QString Filter;
    // Appended (after a ".") to a name typed without an extension.
    QString DefaultExt;
    // The path offered when the dialog opens; the confirmed path after Execute returns true.
    QString FileName;

    // Shows the dialog, modal. Returns true when the user confirmed a name (an existing file is
    // replaced without a question), false when the dialog was cancelled.
    bool Execute();

    // Filter in the toolkit's form: "Description (*.ext)" entries.
    static QStringList NameFilters(const QString& filter);

private:
    QWidget* owner;
};

// The open-file dialog: asks for an existing file to read.
class TOpenDialog {
public:
    explicit TOpenDialog(QWidget* owner) : owner(owner) {}

    // File types as for TSaveDialog; the first one is selected.
    QString Filter;
    // The path offered when the dialog opens (its folder is shown); the chosen file after
    // Execute returns true.
    QString FileName;

    // Shows the dialog, modal. Returns true when the user chose a file, false when the dialog
    // was cancelled.
    bool Execute();

private:
    QWidget* owner;
};

}  // namespace platform
