// The "UTF-8 Text" parser against its byte-at-a-time reference (parser_oracle.h).
#include "parser_oracle.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return orvane::fuzz::CheckParser(4, data, size);
}
