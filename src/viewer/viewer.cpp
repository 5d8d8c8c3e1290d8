/*
 * Constructs the Viewer with the current settings heap and has a FileView release its engine
 * objects through DestroyEngine when it is destroyed, so that teardown always follows one fixed
 * order.
 */
#include "viewer/viewer.h"

#include "console/console.h"
#include "engine/block_file.h"
#include "engine/file_lines_db.h"
#include "engine/hex_line_source.h"
#include "engine/line_parser.h"
#include "settings/catalogue.h"

namespace orvane::viewer {

FileView::FileView() = default;

FileView::~FileView() { DestroyEngine(); }

void FileView::DestroyEngine() {
  parser.reset();
  search.matcher.reset();
  // current points into one of the two sources, so it is cleared before either of them is freed
  // and never dangles.
  current = nullptr;
  textSource.reset();
  hexSource.reset();
  file.reset();
}

Viewer::Viewer() : settings(settings::MakeCurrentSettings()) {}

Viewer::~Viewer() = default;

// Both sizes are 0 while no console is attached.
int Viewer::Columns() const { return console ? console->Width() : 0; }
int Viewer::Rows() const { return console ? console->Height() : 0; }

}  // namespace orvane::viewer
