// Scripted answers for the blocking operator dialogs. A test queues the
// dialogs it expects, in order, with their answers; a dialog that comes
// without a queued answer, or of another kind, fails the test and is answered
// as cancelled. Every dialog shown is recorded for later checks.
#pragma once

#include "ui/platform/ui_platform.h"

#include <deque>
#include <string>
#include <vector>

class ScriptedDialogs : public DialogSeam {
public:
    enum class Kind { Message, Confirm, Prompt, FileSelect, DirSelect, Printer };

    struct Shown {
        Kind kind;
        std::string title;
        std::string text; // message, question, prompt message; file dialog: the request's title
        FileSelectRequest fileRequest; // FileSelect only
        std::string startDirectory;    // DirSelect only
    };

    ScriptedDialogs();           // installs itself as the dialog seam
    ~ScriptedDialogs() override; // puts the Qt dialogs back; fails on answers never used

    void expectMessage(); // acknowledged
    void expectConfirm(bool yes);
    void expectPrompt(const std::string& answer);
    void expectFileSelect(int result, const std::string& path = {});
    void expectDirSelect(int result, const std::string& path = {});
    void expectPrinter(const std::string& printerName); // empty = the print dialog cancelled

    const std::vector<Shown>& shown() const { return shown_; }
    void clearShown() { shown_.clear(); }
    bool allUsed() const { return expected_.empty(); }

    void message(const std::string& title, const std::string& text) override;
    int confirm(const std::string& title, const std::string& text) override;
    void prompt(const std::string& title, const std::string& message, std::string& answer,
                int maxLength) override;
    int fileSelect(const FileSelectRequest& request, std::string& path) override;
    int dirSelect(const std::string& defaultDirectory, const std::string& title, bool allowCancel,
                  bool allowMakeDirectory, std::string& path) override;
    int choosePrinter(std::string& printerName) override;

private:
    struct Expected {
        Kind kind;
        int result;
        std::string text;
    };
    bool take(Kind kind, const std::string& title, const std::string& text, Expected& out);

    std::deque<Expected> expected_;
    std::vector<Shown> shown_;
};
