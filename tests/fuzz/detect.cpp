// Parser detection over the start of a file: every detector reads only its 512 bytes (ASan
// watches the buffer), scores stay in their ranges, Choose picks the earliest best score of a
// zero-padded copy and ignores everything past 512 bytes, and the line-end score agrees with a
// plain search for the line-end pairs.
#include <algorithm>
#include <array>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/parser_registry.h"
#include "fuzz_input.h"

using orvane::engine::ParserRegistry;
using orvane::fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr std::size_t kBytes = ParserRegistry::kDetectBytes;
  // An exactly sized heap copy, so that a detector reading past its 512 bytes is caught.
  auto head = std::make_unique<std::uint8_t[]>(kBytes);
  std::copy_n(data, std::min(size, kBytes), head.get());
  const ParserRegistry::DetectBuffer buffer(head.get(), kBytes);

  const int lineEnds = ParserRegistry::Detect(0, buffer);
  const int binary = ParserRegistry::Detect(1, buffer);
  const int mark = ParserRegistry::Detect(2, buffer);
  const int chat = ParserRegistry::Detect(3, buffer);
  Check(lineEnds == 1 || lineEnds == 3 || lineEnds == 4, "line-end score is 1, 3 or 4");
  Check(binary >= 0 && binary <= 100, "binary score is 0..100");
  Check(mark == 0 || mark == 3 || mark == 6, "byte-order-mark score is 0, 3 or 6");
  Check(chat == 0 || chat == 3 || chat == 7 || chat == 10, "chat-log score is 0, 3, 7 or 10");
  const int utf8 = ParserRegistry::Detect(4, buffer);
  Check(utf8 == 0 || (utf8 >= 11 && utf8 <= 102), "UTF-8 score is 0, above the binary score, or 102 for the mark");
  Check(utf8 != 102 || (head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF), "102 only for the UTF-8 mark");
  Check(utf8 == 0 || utf8 == 102 || utf8 > binary, "valid UTF-8 text beats the binary score of its bytes");
  Check(ParserRegistry::Detect(5, buffer) == 0, "no detector past the table");

  const std::string_view text(reinterpret_cast<const char*>(head.get()), kBytes);
  const bool pair = text.find("\r\n") != std::string_view::npos || text.find("\n\r") != std::string_view::npos;
  const bool single = text.find_first_of("\r\n") != std::string_view::npos;
  Check(lineEnds == (pair ? 4 : single ? 3 : 1), "line-end score follows the line ends present");

  const int scores[] = {lineEnds, binary, mark, chat, utf8};
  const std::size_t best = static_cast<std::size_t>(std::max_element(std::begin(scores), std::end(scores)) - scores);
  const std::size_t chosen = ParserRegistry::Choose({data, size});
  Check(chosen == best, "Choose takes the earliest highest score");
  Check(ParserRegistry::Choose({head.get(), kBytes}) == chosen, "Choose reads short files as zero-padded");
  if (size < kBytes) {
    std::vector<std::uint8_t> shorter(data, data + size);
    while (!shorter.empty() && shorter.back() == 0) shorter.pop_back();
    Check(ParserRegistry::Choose(shorter) == chosen, "trailing zero bytes change nothing");
  }
  return 0;
}
