// File commands: tailing (the notice, the tail update and where its rescan starts), the
// external editor and opening another file.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/file_lines_db.h"
#include "viewer/commands.h"
#include "viewer/commands_test_util.h"
#include "viewer/viewer_fixture.h"

namespace orvane::viewer {
namespace {

using test_util::NumberedLines;

class FileCommands : public ViewerFixture {
 protected:
  int NoticesShown() {
    int shown = 0;
    for (const auto& call : window.Calls())
      if (call.rfind("ShowTailingNotice", 0) == 0) ++shown;
    return shown;
  }
  // Turns tailing on, runs a tail update and waits until its rescan has been shown.
  void TailUpdate() {
    Post(viewer::CmdSetTailing, 1);
    Post(viewer::CmdTailUpdate);
    Pass();
    WaitForScan();
    Settle();
  }
};

TEST_F(FileCommands, TailingNoticeIsShownUntilItsBoxIsTicked) {
  SetText("_TailingNotice", "notice text");
  ASSERT_TRUE(Open(NumberedLines(5)));
  Settle();
  window.noticeAnswer = false;
  Post(viewer::CmdToggleTailing);
  Settle();
  EXPECT_TRUE(View().tailing);
  EXPECT_EQ(NoticesShown(), 1);
  EXPECT_EQ(window.noticeText, "notice text");
  EXPECT_TRUE(window.Called("ShowTailingNotice 0"));

  window.noticeAnswer = true;
  Post(viewer::CmdToggleTailing);  // off: no notice
  Settle();
  Post(viewer::CmdToggleTailing);  // on again: the notice, now ticked
  Settle();
  EXPECT_EQ(NoticesShown(), 2);
  EXPECT_EQ(viewer.settings.GetInt("DisableTailWarning"), 1);

  Post(viewer::CmdSetTailing, 0);
  Post(viewer::CmdSetTailing, 1);
  Settle();
  EXPECT_EQ(NoticesShown(), 2);
  EXPECT_TRUE(View().tailing);
}

TEST_F(FileCommands, TailUpdateShowsAppendedLinesAndJumpsWhenAsked) {
  for (const bool jump : {true, false}) {
    Set("DisableTailWarning", 1);
    Set("TailingJumpToEnd", jump ? 1 : 0);
    ASSERT_TRUE(Open(NumberedLines(40)));
    WaitForScan();
    Settle();
    const std::uint64_t before = View().textSource->GetLineCount();
    Append(NumberedLines(60));
    TailUpdate();
    const std::uint64_t count = View().textSource->GetLineCount();
    EXPECT_EQ(count, before + 60);
    EXPECT_EQ(View().topLine, jump ? count - 23 : 0u) << (jump ? "jump" : "stay");
    viewer::EndFileView(viewer);
  }
  started = false;
}

TEST_F(FileCommands, TailUpdateRescansFromTheBacktrackPoint) {
  // The first line is split in two in place (the bytes after it keep their offsets) and the
  // file grows by 10 lines. A rescan from line 0 counts the split; one that starts near the end
  // keeps the structure it found before its start line.
  std::string changed = NumberedLines(300);  // 3000 bytes
  changed[4] = '\n';                          // "line\n0000\n"
  changed += NumberedLines(10);
  struct Case {
    std::uint32_t backtrackKB;
    std::uint64_t expected;
  };
  // 1 KB back from byte 2999 is byte 1975, on line 197; the rescan starts on line 196.
  for (const Case c : {Case{64, 311}, Case{1, 310}}) {
    Set("DisableTailWarning", 1);
    Set("SeekGranularityLog2", 4);  // 16 lines a chunk: the split stays in the first chunk
    Set("TailingBacktrackKB", c.backtrackKB);
    ASSERT_TRUE(Open(NumberedLines(300)));
    WaitForScan();
    Settle();
    ASSERT_EQ(View().textSource->GetLineCount(), 300u);
    dir.Write("file.txt", changed);
    TailUpdate();
    EXPECT_EQ(View().textSource->GetLineCount(), c.expected) << c.backtrackKB << " KB back";
    viewer::EndFileView(viewer);
  }
  started = false;
}

TEST_F(FileCommands, EditorErrorTextsNameTheReason) {
  EXPECT_EQ(EditorErrorText("ed.exe", "C:\\a b.txt", 2),
            "Unable to launch 'ed.exe' to edit the file 'C:\\a b.txt'.\n\nThe error code is: "
            "'The specified file was not found (2).'");
  EXPECT_EQ(EditorErrorText("ed", "f", 0),
            "Unable to launch 'ed' to edit the file 'f'.\n\nThe error code is: 'Unknown error code (0).'");
  EXPECT_NE(EditorErrorText("ed", "f", 11).find("non-Win32\xAE .exe"), std::string::npos);
}

TEST_F(FileCommands, EditFileLaunchesTheEditorAndReportsFailure) {
  SetText("EditProgram", "ed.exe");
  ASSERT_TRUE(Open(NumberedLines(3)));
  Settle();
  window.editorResult = 33;
  Post(viewer::CmdEditFile);
  Settle();
  EXPECT_TRUE(window.Called("LaunchEditor ed.exe \"" + filePath + "\""));
  EXPECT_FALSE(window.Called("ShowMessage"));
  window.editorResult = 32;
  Post(viewer::CmdEditFile);
  Settle();
  EXPECT_TRUE(window.Called("ShowMessage Error: " + EditorErrorText("ed.exe", filePath, 32)));
}

// A file name is never read by the editor as an option or a command: it gets the absolute path.
TEST_F(FileCommands, EditFileHandsTheEditorAnAbsolutePath) {
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  SetText("EditProgram", "ed.exe");
  window.editorResult = 33;
  for (const std::string name : {"-R", "+!touch PWNED"}) {
    dir.Write(name, "text\n");
    ASSERT_TRUE(OpenPath(name));
    Settle();
    Post(viewer::CmdEditFile);
    Settle();
    const std::string absolute = (std::filesystem::current_path() / name).string();
    EXPECT_TRUE(window.Called("LaunchEditor ed.exe \"" + absolute + "\"")) << name;
    viewer::EndFileView(viewer);
  }
  started = false;
  std::filesystem::current_path(before);
}

TEST_F(FileCommands, OpenCancelledOnlyClearsTheStatusChosenQuitsForTheNextFile) {
  ASSERT_TRUE(Open(NumberedLines(3)));
  Settle();
  viewer.queue.PostStatus("old status");
  Post(viewer::CmdOpen);
  Settle();
  EXPECT_TRUE(window.Called("ChooseFile Open"));
  EXPECT_EQ(viewer.statusMessage, "");
  EXPECT_FALSE(viewer.quitRequested);
  EXPECT_FALSE(viewer.openAnother);

  window.chosenFile = "\"C:\\other file.log\"";
  Post(viewer::CmdOpen);
  Pass();
  EXPECT_TRUE(viewer.openAnother);
  EXPECT_EQ(viewer.nextFileName, window.chosenFile);
  EXPECT_TRUE(viewer.quitRequested);
}

TEST_F(FileCommands, OpenInNewWindowLaunchesTheChosenFile) {
  ASSERT_TRUE(Open(NumberedLines(3)));
  Settle();
  Post(viewer::CmdOpenNewWindow);
  Settle();
  EXPECT_FALSE(window.Called("LaunchNewWindow"));
  window.chosenFile = "next.txt";
  Post(viewer::CmdOpenNewWindow);
  Settle();
  EXPECT_TRUE(window.Called("ChooseFile Open in New Window"));
  EXPECT_TRUE(window.Called("LaunchNewWindow next.txt"));
  EXPECT_FALSE(viewer.quitRequested);
}

}  // namespace
}  // namespace orvane::viewer
