// The prompting keys: search string, line-number jump and skip.
#include "viewer/key_prompts.h"

#include "viewer/viewer.h"
#include "console/console.h"
#include "console/key_codes.h"
#include "engine/line_source.h"
#include "viewer/prompt.h"
#include "viewer/search_host.h"

namespace orvane::viewer {

namespace {

// Room for keys typed while a grown input queue holds a preloaded prompt text.
constexpr int kTypingRoom = 1000;

// The line count of the source on screen (0 without one).
std::uint64_t CurrentLineCount(const viewer::Viewer& viewer) {
  const engine::LineSource* source = viewer.view ? viewer.view->current : nullptr;
  return source ? source->GetLineCount() : 0;
}

}  // namespace

std::uint64_t JumpTarget(std::int64_t n, std::uint64_t count) {
  std::uint64_t line = static_cast<std::uint64_t>(n);
  if (line == 0) line = 1;
  if (line > count) line = count;
  return line == 0 ? 0 : line - 1;
}

std::uint64_t SkipTarget(std::uint64_t topLine, std::int64_t n, bool forward, std::uint64_t count) {
  const std::uint64_t last = count == 0 ? 0 : count - 1;
  if (topLine > last) topLine = last;
  // |n| as unsigned, which holds 2^63 too.
  const std::uint64_t magnitude =
      n >= 0 ? static_cast<std::uint64_t>(n) : std::uint64_t{0} - static_cast<std::uint64_t>(n);
  const bool down = forward == (n >= 0);
  if (down) return magnitude > last - topLine ? last : topLine + magnitude;
  return magnitude > topLine ? 0 : topLine - magnitude;
}

void PreloadPrompt(console::Console& console, const std::string& text) {
  std::string bytes = text.substr(0, kMaxPreloadedText);
  bytes.push_back(static_cast<char>(console::keys::kEsc));
  bytes.push_back(static_cast<char>(console::keys::kCsi));
  bytes.push_back(static_cast<char>(console::keys::kHome));

  // Under the console's lock no key press can slip in between (the lock is recursive).
  console::ScopedConsoleLock hold(console.Lock());
  std::string all = bytes;
  unsigned char byte = 0;
  while (console.PopKey(&byte)) all.push_back(static_cast<char>(byte));
  std::size_t pushed = 0;
  while (pushed < all.size() && console.PushKey(static_cast<unsigned char>(all[pushed]))) ++pushed;
  if (pushed == all.size()) return;

  // Too many for the queue: give it room for all of them (the ring keeps one slot free) and
  // for the usual amount of typing on top.
  while (console.PopKey(&byte)) {
  }
  console.ResetInput(static_cast<int>(all.size()) + 1 + kTypingRoom);
  for (char c : all) console.PushKey(static_cast<unsigned char>(c));
}

void SearchPrompt(viewer::Viewer& viewer, SearchCase mode) {
  viewer.queue.PostStatus("");
  const std::string answer = Prompt(viewer, kPromptSearch);
  if (!answer.empty() && viewer.view) {
    search::SearchState& state = viewer.view->search;
    state.searching = true;
    if (mode != SearchCase::kKeep) state.caseSensitive = mode == SearchCase::kSensitive;
    SetViewerSearchString(viewer, answer);
  }
  viewer.queue.Post(viewer::CmdRedrawInfo);
}

void DirectedSearchPrompt(viewer::Viewer& viewer, bool down) {
  viewer.queue.PostStatus("");
  const std::string answer = Prompt(viewer, kPromptSearch);
  if (!answer.empty() && viewer.view) {
    search::SearchState& state = viewer.view->search;
    state.caseSensitive = false;
    state.searchStringSet = true;
    SetViewerSearchString(viewer, answer);  // clears searchStringSet when it does not compile
    if (state.searchStringSet) {
      // Turning round moves the next line past the last hit, as the direction command does.
      viewer.queue.Post(viewer::CmdSetDirection, down ? 1 : 0);
      viewer.queue.Post(viewer::CmdFindNext);
    }
  }
  viewer.queue.Post(viewer::CmdRedrawInfo);
}

void EditSearchPrompt(viewer::Viewer& viewer) {
  if (!viewer.view || !viewer.console) return;
  viewer.queue.PostStatus("");
  PreloadPrompt(*viewer.console, viewer.view->search.searchString);
  const std::string answer = Prompt(viewer, kPromptEditSearch);
  if (!answer.empty()) {
    viewer.view->search.searchStringSet = true;
    SetViewerSearchString(viewer, answer);
  }
  viewer.queue.Post(viewer::CmdRedrawInfo);
}

void JumpPrompt(viewer::Viewer& viewer) {
  const std::string answer = Prompt(viewer, kPromptJumpLine);
  const std::uint64_t target = JumpTarget(ParsePromptNumber(answer), CurrentLineCount(viewer));
  viewer.queue.Post(viewer::ViewerCommand::With64(viewer::CmdSetTopLine, target));
  viewer.queue.PostStatus("");
}

void SkipPrompt(viewer::Viewer& viewer, bool forward) {
  const std::string answer = Prompt(viewer, kPromptSkipLines);
  if (!viewer.view) return;
  const std::uint64_t target = SkipTarget(viewer.view->topLine, ParsePromptNumber(answer), forward,
                                          CurrentLineCount(viewer));
  viewer.queue.Post(viewer::ViewerCommand::With64(viewer::CmdSetTopLine, target));
  viewer.queue.PostStatus("");
}

}  // namespace orvane::viewer
