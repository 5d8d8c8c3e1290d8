// Reading back what a key, menu item or wheel turn posted: the queue is emptied into short
// descriptions ("247", "220(4)", "226(41)", "219" for a cleared status, "219'text'" with text).
#pragma once
#include <string>
#include <vector>

#include "viewer/command_queue.h"

namespace orvane::viewer {

inline std::string Describe(const viewer::ViewerCommand& c) {
  std::string s = std::to_string(c.code);
  if (c.p1 != 0 || c.p2 != 0) s += "(" + std::to_string(c.Value64()) + ")";
  if (auto* text = c.PayloadAs<viewer::TextPayload>()) s += "'" + text->text + "'";
  return s;
}

// Empties the queue and returns its commands in order.
inline std::vector<std::string> DrainQueue(viewer::CommandQueue& queue) {
  std::vector<std::string> out;
  viewer::ViewerCommand c;
  while (queue.Pop(&c)) out.push_back(Describe(c));
  return out;
}

// The description of a command with a parameter.
inline std::string Cmd(std::int32_t code) { return std::to_string(code); }
inline std::string Cmd(std::int32_t code, std::uint64_t value) {
  return value == 0 ? Cmd(code) : std::to_string(code) + "(" + std::to_string(value) + ")";
}

}  // namespace orvane::viewer
