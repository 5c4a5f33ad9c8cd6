#pragma once
// The save-file dialog: asks for the name of a file to write.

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

}  // namespace platform
