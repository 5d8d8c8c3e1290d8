// The system's open-file and folder dialogs, centred on their owner.
#pragma once
#include <windows.h>

#include <string>
#include <utility>
#include <vector>

namespace orvane::viewer::win32 {

// Description / pattern pairs of an open-file dialog.
using FileFilter = std::vector<std::pair<std::string, std::string>>;

// "Text Files" *.TXT, "Log Files" *.LOG, "All Files" *.* (the last one preselected).
const FileFilter& DefaultOpenFilter();

// Asks for an existing file. True with *name set to the chosen path (in double quotes when it
// holds a space); false when the user cancelled, *name unchanged. An empty filter means the
// default one.
bool ChooseFile(HWND owner, std::string* name, const std::string& title, const FileFilter& filter = {});

// Asks for a folder with a file-system path, starting at startPath when one is given. True with
// *path set when the user chose one.
bool ChooseFolder(HWND owner, std::string* path, const std::string& title, const std::string& startPath = {});

}  // namespace orvane::viewer::win32
