// The Qt dialogs behind the dialog seam, answered the way an operator would,
// and the small utilities.
#include "platform_fixture.h"
#include "support/scripted_dialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <functional>

namespace {

// Runs the answer on the modal dialog that the next blocking call opens.
void AnswerNextDialog(std::function<void(QWidget*)> answer)
{
    // A zero-delay single-shot timer fires only once an event loop runs, which here is the modal
    // dialog's own loop inside the blocking call that follows; by then that dialog is the active
    // modal widget. So this must be called before the blocking call, not after it.
    QTimer::singleShot(0, qApp, [answer] {
        QWidget* dialog = QApplication::activeModalWidget();
        // A failed assertion returns from this lambda only, so the answer is not run and the test
        // is marked failed.
        ASSERT_NE(dialog, nullptr);
        answer(dialog);
    });
}

} // namespace

TEST_F(PlatformTest, messageAndConfirmShowTheGivenTitleAndPlainText)
{
    QString shownTitle;
    QString shownText;
    AnswerNextDialog([&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_NE(box, nullptr);
        shownTitle = box->windowTitle();
        shownText = box->text();
        // Plain text keeps "<" and ">" in the message from being read as rich-text markup.
        EXPECT_EQ(box->textFormat(), Qt::PlainText);
        box->button(QMessageBox::Ok)->click();
    });
    // MessagePopup returns 0 once OK is clicked, and the title and text are shown exactly as
    // given.
    EXPECT_EQ(MessagePopup("ATTENTION!", "Don't use the signs < > |\nfor Parameter 3"), 0);
    EXPECT_EQ(shownTitle, "ATTENTION!");
    EXPECT_EQ(shownText, "Don't use the signs < > |\nfor Parameter 3");

    // Yes makes ConfirmPopup return 1; rejecting the box, as Escape would, makes it return 0.
    AnswerNextDialog(
        [](QWidget* w) { static_cast<QMessageBox*>(w)->button(QMessageBox::Yes)->click(); });
    EXPECT_EQ(ConfirmPopup("ATTENTION!", "Proceed?"), 1);
    AnswerNextDialog([](QWidget* w) { static_cast<QMessageBox*>(w)->reject(); });
    EXPECT_EQ(ConfirmPopup("ATTENTION!", "Proceed?"), 0);
}

TEST_F(PlatformTest, promptAnswerIsCutToItsCapacityInBytes)
{
    AnswerNextDialog([](QWidget* w) {
        auto* dialog = qobject_cast<QInputDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), "Insert Product Parameter");
        EXPECT_EQ(dialog->labelText(), "Batch");
        // Each "ä" takes two bytes in UTF-8, so six of them are 12 bytes.
        dialog->findChild<QLineEdit*>()->setText("ääääää"); // 6 characters, 12 bytes
        static_cast<QDialog*>(dialog)->accept();
    });
    std::string answer = "old";
    PromptPopup("Insert Product Parameter", "Batch", answer, 5);
    // A capacity of 5 bytes holds two whole "ä" (4 bytes) but only half of a third one, so the
    // answer stops at two characters and the old value "old" is gone.
    EXPECT_EQ(answer, "ää");

    AnswerNextDialog([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
    PromptPopup("Insert Product Parameter", "Batch", answer, 5);
    // A cancelled prompt empties the answer rather than keeping "ää".
    EXPECT_EQ(answer, "");
}

TEST_F(PlatformTest, fileSelectionTellsExistingNewAndCancelledApart)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // An empty file that already exists, so choosing it can be told apart from choosing a name
    // that does not exist yet.
    QFile existing(dir.filePath("existing.cfg"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();

    FileSelectRequest request;
    request.defaultDirectory = dir.path().toStdString();
    request.defaultFileSpec = "config.cfg";
    request.fileTypeList = "*.cfg";
    request.title = "config";
    request.buttonLabel = "OK";
    // Each case pairs the name the operator picks with the code FileSelectPopup must return for
    // it.
    struct Case {
        const char* choose; // nullptr = cancel
        int result;
    };
    for (const Case& c :
         {Case{"existing.cfg", VAL_EXISTING_FILE_SELECTED}, Case{"new.cfg", VAL_NEW_FILE_SELECTED},
          Case{nullptr, VAL_NO_FILE_SELECTED}}) {
        SCOPED_TRACE(c.choose == nullptr ? "cancel" : c.choose);
        QString preselected;
        // Captures c and preselected by reference; the lambda runs during FileSelectPopup below,
        // while both are still alive.
        AnswerNextDialog([&](QWidget* w) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->windowTitle(), "config");
            EXPECT_EQ(dialog->directory().absolutePath(), QDir(dir.path()).absolutePath());
            EXPECT_EQ(dialog->nameFilters().value(0), "*.cfg");
            EXPECT_EQ(dialog->labelText(QFileDialog::Accept), "OK");
            // Read before selectFile changes the selection; in every case the dialog must open
            // with defaultFileSpec preselected.
            preselected = dialog->selectedFiles().value(0);
            if (c.choose == nullptr) {
                dialog->reject();
                return;
            }
            dialog->selectFile(c.choose);
            static_cast<QDialog*>(dialog)->accept(); // QFileDialog::accept, as the OK button
        });
        // A sentinel value, so the cancel case can show that the path is left untouched.
        std::string path = "unchanged";
        EXPECT_EQ(FileSelectPopup(request, path), c.result);
        EXPECT_TRUE(preselected.endsWith("config.cfg"));
        // An accepted choice gives the full path inside the default directory, e.g.
        // "<dir>/new.cfg".
        EXPECT_EQ(path, c.choose == nullptr ? std::string("unchanged")
                                            : dir.filePath(c.choose).toStdString());
    }
}

TEST_F(PlatformTest, directorySelectionGivesTheChosenDirectory)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir("out"));
    AnswerNextDialog([&](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), "Select Directory");
        EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
        // The directory is selected by its full path, and the dialog must be in directory mode.
        dialog->selectFile(dir.filePath("out"));
        static_cast<QDialog*>(dialog)->accept();
    });
    std::string path;
    EXPECT_EQ(DirSelectPopup(dir.path().toStdString(), "Select Directory", 1, 1, path),
              VAL_DIRECTORY_SELECTED);
    EXPECT_EQ(path, dir.filePath("out").toStdString());
}

TEST_F(PlatformTest, scriptedAnswersReplaceTheQtDialogs)
{
    // While dialogs lives it answers in place of the Qt dialogs; the answers are queued in the
    // same order as the calls below.
    ScriptedDialogs dialogs;
    dialogs.expectConfirm(true);
    dialogs.expectPrompt("abc");
    EXPECT_EQ(ConfirmPopup("ATTENTION!", "Proceed?"), 1);
    std::string answer;
    // A capacity of 2 cuts the scripted "abc" to "ab", the same byte cut the Qt prompt gets.
    PromptPopup("Insert Product Parameter", "Batch", answer, 2);
    EXPECT_EQ(answer, "ab");
    // shown() records each dialog that was asked for, in order, with its title.
    ASSERT_EQ(dialogs.shown().size(), 2U);
    EXPECT_EQ(dialogs.shown()[0].title, "ATTENTION!");
}

TEST_F(PlatformTest, fileInfoWaitCursorAndTimer)
{
    QTemporaryDir dir;
    QFile file(dir.filePath("data.dat"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("12345");
    file.close();
    long long size = -1;
    // GetFileInfo returns 1 and the size in bytes for a regular file, and 0 for a missing path.
    EXPECT_EQ(GetFileInfo(file.fileName().toStdString(), size), 1);
    EXPECT_EQ(size, 5);
    EXPECT_EQ(GetFileInfo(dir.filePath("none.dat").toStdString(), size), 0);
    EXPECT_EQ(GetFileInfo(dir.path().toStdString(), size), 0); // a directory is no file

    // Qt's override cursors stack, so one SetWaitCursor(0) leaving none after two SetWaitCursor(1)
    // calls shows that repeated calls do not pile up.
    SetWaitCursor(1);
    SetWaitCursor(1);
    EXPECT_NE(QApplication::overrideCursor(), nullptr);
    SetWaitCursor(0);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // Timer must never go backwards between two reads.
    const double first = Timer();
    EXPECT_GE(Timer(), first);
}

// The print dialog offers again the file it printed to last, while the program runs.
TEST_F(PlatformTest, printDialogOffersTheFileItPrintedToLast)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("report.pdf"));
    AnswerNextDialog([&](QWidget* w) {
        // The print dialog's printer list and file-name field are found by their object names.
        auto* printers = w->findChild<QComboBox*>(QStringLiteral("printers"));
        auto* name = w->findChild<QLineEdit*>(QStringLiteral("filename"));
        ASSERT_NE(printers, nullptr);
        ASSERT_NE(name, nullptr);
        printers->setCurrentIndex(printers->count() - 1); // "Print to File (PDF)" comes last
        name->setText(file);
        static_cast<QDialog*>(w)->accept();
    });
    std::string printer;
    ASSERT_EQ(PrintDialogPopup(printer), 1);
    EXPECT_EQ(QString::fromStdString(printer), QUrl::fromLocalFile(file).toString());

    QString offered;
    AnswerNextDialog([&](QWidget* w) {
        // The second dialog already holds the file used last; rejecting it makes PrintDialogPopup
        // return 0.
        offered = w->findChild<QLineEdit*>(QStringLiteral("filename"))->text();
        static_cast<QDialog*>(w)->reject();
    });
    EXPECT_EQ(PrintDialogPopup(printer), 0);
    EXPECT_EQ(offered, file);
}
