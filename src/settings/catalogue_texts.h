// Texts the settings catalogue is built from: the explanations shown on the preference pages.
#pragma once
#include <cstddef>

namespace orvane::settings {

struct ExplanationText {
  const char* name;  // begins with '_': kept in the defaults, never saved
  const char* text;
};

extern const ExplanationText kExplanationTexts[];
extern const std::size_t kExplanationTextCount;

}  // namespace orvane::settings
