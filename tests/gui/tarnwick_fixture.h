// A test case with its own running copy of the dialog program: a fresh
// working folder (where "Cleaning Log.txt" goes), a fresh tree to clean,
// and the program's main dialog.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dialog_windows.h"
#include "main_dialog.h"
#include "tarnwick_process.h"
#include "temp_tree.h"

class TarnwickTest : public ::testing::Test {
protected:
    void SetUp() override;

    // The program to start; the built Tarnwick.exe unless a case says otherwise.
    virtual std::string Program() { return gui::BuiltProgram(); }
    virtual std::string Arguments() { return ""; }

    // Types the tree's folder `relative` (the tree's root when empty) into
    // the directory box.
    void TypeTreeFolder(const std::string& relative = "");
    std::string TreePath(const std::string& relative = "") const;

    // The one message box that the program opens next, read and then
    // dismissed with its OK button. Fails the case if none comes.
    gui::MessageBoxView DismissMessageBox();
    // Waits for the one window besides the main dialog; null if none comes.
    HWND WaitForOtherDialog();
    // True when the program has no window open besides the main dialog.
    bool OnlyTheMainDialogIsOpen();

    std::string LogFilePath() const { return work.path("Cleaning Log.txt"); }

    TempTree work;
    TempTree tree;
    std::unique_ptr<gui::TarnwickProcess> process;
    std::unique_ptr<gui::MainDialog> dialog;
};

// Lines as the program writes them: "Deleting file " or "Removing
// directory " and the full path below the tree's root.
std::string Deleting(const TempTree& tree, const std::string& relative);
std::string Removing(const TempTree& tree, const std::string& relative);
