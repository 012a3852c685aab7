// The blocking operator dialogs, all through one seam: the Qt dialogs below,
// or scripted answers in tests.
#include "core/text/texts.h"
#include "ui/platform/ui_state.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QUrl>

namespace {

// Blocking dialogs have a title and a close box; no minimise or maximise.
constexpr Qt::WindowFlags kDialogFlags =
    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;

// Width a window needs for its whole title beside the window manager's buttons
// (the title font is the window manager's: counted a fifth wider than ours).
int WidthForTitle(const QWidget& dialog)
{
    constexpr int kFrameButtons = 160;
    const int text = dialog.fontMetrics().horizontalAdvance(dialog.windowTitle());
    // Example: a title 200 px wide needs 200 + 40 + 160 = 400 px.
    return text + text / 5 + kFrameButtons;
}

// A message box sizes itself: a spacer across its grid makes it wide enough.
void FitTitle(QMessageBox& box)
{
    box.setWindowFlags(kDialogFlags);
    box.layout()->setSizeConstraint(QLayout::SetFixedSize); // no maximise button either
    // The spacer has no height and spans the whole new bottom row, so it widens the box without
    // adding a visible row. It is added only when the layout is a grid.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(
            new QSpacerItem(WidthForTitle(box), 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
            grid->rowCount(), 0, 1, grid->columnCount());
}

// The icon that goes with a message's title: "ATTENTION!" warns, "ERROR" is critical.
QMessageBox::Icon IconFor(const std::string& title, QMessageBox::Icon otherwise)
{
    // Exact, case-sensitive matches; any other title keeps the icon the caller passes.
    if (title == "ATTENTION!")
        return QMessageBox::Warning;
    if (title == "ERROR")
        return QMessageBox::Critical;
    return otherwise;
}

class QtDialogs : public DialogSeam {
public:
    void message(const std::string& title, const std::string& text) override
    {
        QMessageBox box(IconFor(title, QMessageBox::Information), uip::ToQ(title), uip::ToQ(text),
                        QMessageBox::Ok, uip::DialogOwner());
        // Plain text, so markup characters in the message are shown as they are.
        box.setTextFormat(Qt::PlainText);
        FitTitle(box);
        box.exec();
    }

    int confirm(const std::string& title, const std::string& text) override
    {
        QMessageBox box(IconFor(title, QMessageBox::Question), uip::ToQ(title), uip::ToQ(text),
                        QMessageBox::Yes | QMessageBox::No, uip::DialogOwner());
        box.setTextFormat(Qt::PlainText);
        FitTitle(box);
        // Escape or the close box answers No, so only an explicit Yes returns 1.
        box.setEscapeButton(QMessageBox::No);
        return box.exec() == QMessageBox::Yes ? 1 : 0;
    }

    void prompt(const std::string& title, const std::string& message, std::string& answer,
                int maxLength) override
    {
        QInputDialog dialog(uip::DialogOwner());
        dialog.setWindowTitle(uip::ToQ(title));
        dialog.setWindowFlags(kDialogFlags);
        dialog.setLabelText(uip::ToQ(message));
        if (dialog.layout() != nullptr)
            dialog.layout()->setSizeConstraint(QLayout::SetFixedSize);
        dialog.setInputMode(QInputDialog::TextInput);
        dialog.setTextValue(QString());
        // A negative maximum length is taken as a capacity of 0.
        const std::size_t capacity = maxLength < 0 ? 0 : static_cast<std::size_t>(maxLength);
        if (auto* entry = dialog.findChild<QLineEdit*>()) {
            entry->setMaxLength(static_cast<int>(capacity));
            // The dialog's layout fixes its size: the entry makes it wide enough for the title.
            entry->setMinimumWidth(WidthForTitle(dialog));
        }
        // Cleared first so that a cancelled dialog leaves an empty answer.
        answer.clear();
        if (dialog.exec() == QDialog::Accepted)
            answer = CutToCapacity(uip::FromQ(dialog.textValue()), capacity);
    }

    int fileSelect(const FileSelectRequest& request, std::string& path) override
    {
        const QString start = uip::ToQ(request.defaultDirectory);
        QFileDialog dialog(uip::DialogOwner(), uip::ToQ(request.title), start);
        // The Qt dialog, not the platform's, so that the options and the search for the Cancel
        // button work on its own child widgets.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        // A new file name may be typed: the caller tells existing and new files apart.
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        // No overwrite question is asked, because the caller decides what to do with an existing
        // file.
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        dialog.setOption(QFileDialog::ReadOnly, !request.allowMakeDirectory);
        if (!request.fileTypeList.empty()) {
            QString filter = uip::ToQ(request.fileTypeList);
            // The list's separators become spaces, making one filter: "*.txt;*.csv" becomes "*.txt
            // *.csv".
            filter.replace(QLatin1Char(';'), QLatin1Char(' '));
            QStringList filters{filter};
            if (!request.restrictExtension)
                filters << QFileDialog::tr("All files (*)");
            dialog.setNameFilters(filters);
            // A default suffix is added only for a single extension: "*.csv" gives "csv", while
            // "*.txt *.csv" contains a space and gives none.
            if (request.restrictExtension && filter.startsWith(QLatin1String("*.")) &&
                !filter.contains(QLatin1Char(' ')))
                dialog.setDefaultSuffix(filter.mid(2));
        }
        if (!request.defaultFileSpec.empty())
            dialog.selectFile(uip::ToQ(request.defaultFileSpec));
        if (!request.buttonLabel.empty())
            dialog.setLabelText(QFileDialog::Accept, uip::ToQ(request.buttonLabel));
        if (request.restrictDirectory)
            QObject::connect(&dialog, &QFileDialog::directoryEntered, &dialog,
                             [&dialog, start](const QString& entered) {
                                 // Compared through QFileInfo so that another spelling of the
                                 // start directory is not sent back; any other directory entered
                                 // returns to the start.
                                 if (QFileInfo(entered) != QFileInfo(start))
                                     dialog.setDirectory(start);
                             });
        HideCancelUnlessAllowed(dialog, request.allowCancel);
        dialog.setAccessibleDescription(uip::ToQ(request.purpose)); // beside the fixed title
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return VAL_NO_FILE_SELECTED;
        const QString chosen = dialog.selectedFiles().constFirst();
        path = uip::FromQ(QDir::toNativeSeparators(chosen));
        // Existing or new is decided by whether a regular file is at the path when the dialog
        // closes.
        return QFileInfo(chosen).isFile() ? VAL_EXISTING_FILE_SELECTED : VAL_NEW_FILE_SELECTED;
    }

    int dirSelect(const std::string& defaultDirectory, const std::string& title, bool allowCancel,
                  bool allowMakeDirectory, std::string& path) override
    {
        QFileDialog dialog(uip::DialogOwner(), uip::ToQ(title), uip::ToQ(defaultDirectory));
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
        dialog.setOption(QFileDialog::ReadOnly, !allowMakeDirectory);
        HideCancelUnlessAllowed(dialog, allowCancel);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return VAL_NO_DIRECTORY_SELECTED;
        path = uip::FromQ(QDir::toNativeSeparators(dialog.selectedFiles().constFirst()));
        return VAL_DIRECTORY_SELECTED;
    }

    int choosePrinter(std::string& printerName) override
    {
        // The file printed to last is offered again while the program runs, when
        // the last print went to a file (otherwise the printer stays the choice).
        static QString lastFile;
        // Kept across calls for the life of the process.
        static bool lastWasFile = false;
        QPrinter printer;
        if (lastWasFile && !lastFile.isEmpty())
            printer.setOutputFileName(lastFile);
        QPrintDialog dialog(&printer, uip::DialogOwner());
        dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
        dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
        dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
        if (dialog.exec() != QDialog::Accepted)
            return 0;
        // PDF output means printing to a file; the name returned is its file URL rather than a
        // printer name.
        if (printer.outputFormat() == QPrinter::PdfFormat) {
            if (printer.outputFileName().isEmpty())
                return 0;
            lastFile = printer.outputFileName();
            lastWasFile = true;
            printerName = uip::FromQ(QUrl::fromLocalFile(printer.outputFileName()).toString());
        } else {
            lastWasFile = false;
            printerName = uip::FromQ(printer.printerName());
        }
        // An empty printer name counts as no choice.
        return printerName.empty() ? 0 : 1;
    }

private:
    static void HideCancelUnlessAllowed(QFileDialog& dialog, bool allowCancel)
    {
        if (allowCancel)
            return;
        if (auto* buttons = dialog.findChild<QDialogButtonBox*>()) {
            // Only hidden, so the dialog's own cancel paths such as its close box are not changed
            // here.
            if (QPushButton* cancel = buttons->button(QDialogButtonBox::Cancel))
                cancel->hide();
        }
    }
};

// Null selects the Qt dialogs; a seam that is set is never deleted here.
DialogSeam* seam = nullptr;

DialogSeam& Seam()
{
    // Made at the first dialog call, even when a seam is set.
    static QtDialogs qtDialogs;
    return seam != nullptr ? *seam : qtDialogs;
}

} // namespace

void SetDialogSeam(DialogSeam* dialogs)
{
    seam = dialogs;
}

int MessagePopup(const std::string& title, const std::string& text)
{
    Seam().message(title, text);
    // Always 0, since a message has only one answer.
    return 0;
}

int ConfirmPopup(const std::string& title, const std::string& text)
{
    return Seam().confirm(title, text) != 0 ? 1 : 0;
}

int PromptPopup(const std::string& title, const std::string& message, std::string& answer,
                int maxLength)
{
    Seam().prompt(title, message, answer, maxLength);
    // Cut again here, so a scripted seam is held to the same length limit as the Qt dialog.
    if (maxLength >= 0)
        answer = CutToCapacity(answer, static_cast<std::size_t>(maxLength));
    return 0;
}

int FileSelectPopup(const FileSelectRequest& request, std::string& path)
{
    return Seam().fileSelect(request, path);
}

int DirSelectPopup(const std::string& defaultDirectory, const std::string& title, int allowCancel,
                   int allowMakeDirectory, std::string& path)
{
    return Seam().dirSelect(defaultDirectory, title, allowCancel != 0, allowMakeDirectory != 0,
                            path);
}

int PrintDialogPopup(std::string& printerName)
{
    // Any positive answer from the seam becomes 1, and anything else becomes 0.
    return Seam().choosePrinter(printerName) > 0 ? 1 : 0;
}
