/*
 * Stands in for the program's dialogs while the object lives, because it installs itself as the
 * dialog seam. A test queues the dialogs it expects in order, each with its scripted answer. Each
 * dialog the program opens is first recorded in shown_, then matched against the front of the
 * queue by take. An empty queue or a wrong kind fails the test and yields a no-answer result.
 * Expectations still queued at destruction fail the test.
 */
#include "support/scripted_dialogs.h"

#include <gtest/gtest.h>

namespace {
// Names for failure messages; a value outside the enum gives "?".
const char* KindName(ScriptedDialogs::Kind kind)
{
    switch (kind) {
    case ScriptedDialogs::Kind::Message: return "message";
    case ScriptedDialogs::Kind::Confirm: return "confirm";
    case ScriptedDialogs::Kind::Prompt: return "prompt";
    case ScriptedDialogs::Kind::FileSelect: return "file selection";
    case ScriptedDialogs::Kind::DirSelect: return "directory selection";
    case ScriptedDialogs::Kind::Printer: return "print";
    }
    return "?";
}
} // namespace

ScriptedDialogs::ScriptedDialogs()
{
    SetDialogSeam(this);
}

ScriptedDialogs::~ScriptedDialogs()
{
    // The seam is removed before the leftover expectations are reported.
    SetDialogSeam(nullptr);
    for (const Expected& e : expected_)
        ADD_FAILURE() << "expected " << KindName(e.kind) << " dialog never came";
}

void ScriptedDialogs::expectMessage()
{
    // The result field is unused for a message.
    expected_.push_back({Kind::Message, 0, {}});
}
void ScriptedDialogs::expectConfirm(bool yes)
{
    // A yes answer becomes result 1 and a no answer becomes 0, which confirm returns.
    expected_.push_back({Kind::Confirm, yes ? 1 : 0, {}});
}
void ScriptedDialogs::expectPrompt(const std::string& answer)
{
    expected_.push_back({Kind::Prompt, 0, answer});
}
void ScriptedDialogs::expectFileSelect(int result, const std::string& path)
{
    expected_.push_back({Kind::FileSelect, result, path});
}
void ScriptedDialogs::expectDirSelect(int result, const std::string& path)
{
    expected_.push_back({Kind::DirSelect, result, path});
}

void ScriptedDialogs::expectPrinter(const std::string& printerName)
{
    // An empty name is stored with result 0, which choosePrinter treats as no printer chosen.
    expected_.push_back({Kind::Printer, printerName.empty() ? 0 : 1, printerName});
}

bool ScriptedDialogs::take(Kind kind, const std::string& title, const std::string& text,
                           Expected& out)
{
    // Matching is strict first-in, first-out.
    if (expected_.empty()) {
        ADD_FAILURE() << "unexpected " << KindName(kind) << " dialog \"" << title << "\": " << text;
        return false;
    }
    // On a wrong kind the expectation is not popped, so it stays at the front and is reported
    // again by the destructor if never met.
    if (expected_.front().kind != kind) {
        ADD_FAILURE() << "expected a " << KindName(expected_.front().kind) << " dialog, got a "
                      << KindName(kind) << " dialog \"" << title << "\": " << text;
        return false;
    }
    out = expected_.front();
    expected_.pop_front();
    return true;
}

void ScriptedDialogs::message(const std::string& title, const std::string& text)
{
    // Recorded before matching, so shown_ also holds dialogs that were not expected.
    shown_.push_back({Kind::Message, title, text, {}, {}});
    Expected e;
    take(Kind::Message, title, text, e);
}

int ScriptedDialogs::confirm(const std::string& title, const std::string& text)
{
    shown_.push_back({Kind::Confirm, title, text, {}, {}});
    Expected e;
    // An unmatched confirm answers 0.
    return take(Kind::Confirm, title, text, e) ? e.result : 0;
}

void ScriptedDialogs::prompt(const std::string& title, const std::string& message,
                             std::string& answer, int maxLength)
{
    shown_.push_back({Kind::Prompt, title, message, {}, {}});
    Expected e;
    if (take(Kind::Prompt, title, message, e))
        answer = e.text.substr(0, static_cast<std::size_t>(maxLength < 0 ? 0 : maxLength));
}

int ScriptedDialogs::fileSelect(const FileSelectRequest& request, std::string& path)
{
    // The title is stored as both title and text, and the default directory appears only in a
    // failure message.
    shown_.push_back({Kind::FileSelect, request.title, request.title, request, {}});
    Expected e;
    if (!take(Kind::FileSelect, request.title, request.defaultDirectory, e))
        return VAL_NO_FILE_SELECTED;
    // path is written only for a positive result. The scripted result is returned as is, so a test
    // can script a cancel with 0.
    if (e.result > 0)
        path = e.text;
    return e.result;
}

int ScriptedDialogs::dirSelect(const std::string& defaultDirectory, const std::string& title,
                               bool /*allowCancel*/, bool /*allowMakeDirectory*/, std::string& path)
{
    // The default directory is kept in the last field; the cancel and make-directory flags are not
    // looked at.
    Shown shown{Kind::DirSelect, title, title, FileSelectRequest{}, defaultDirectory};
    shown_.push_back(std::move(shown));
    Expected e;
    if (!take(Kind::DirSelect, title, defaultDirectory, e))
        return VAL_NO_DIRECTORY_SELECTED;
    if (e.result > 0)
        path = e.text;
    return e.result;
}

int ScriptedDialogs::choosePrinter(std::string& printerName)
{
    shown_.push_back({Kind::Printer, {}, {}, {}, {}});
    Expected e;
    // Returns 0 when unmatched or when the expectation had an empty name; printerName is set only
    // when 1 is returned.
    if (!take(Kind::Printer, {}, {}, e) || e.result == 0)
        return 0;
    printerName = e.text;
    return 1;
}
