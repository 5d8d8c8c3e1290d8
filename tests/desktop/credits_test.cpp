/*
 * Checks the credits text built from a settings heap of program information. CreditsText puts the
 * name and build, download site, e-mail and library credits in a fixed order, then ends with the
 * instruction path line. With links on, it wraps addresses in anchors whose ids LinkTarget maps
 * back to the addresses, with e-mail becoming a mailto target.
 */
#include "desktop/credits.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/catalogue.h"

namespace orvane::desktop {
namespace {

// Holds only the keys that the credits text and LinkTarget are checked against here.
settings::PlainHeap SampleInfo() {
  settings::PlainHeap info;
  info.SetString("ProgramName", "Orvane");
  info.SetString("Version", "1.0");
  info.SetString("FullName", "Orvane 1.0");
  info.SetString("Website", "https://site.example.org/");
  info.SetString("E-mail", "me@example.org");
  info.SetString("Credits.PCREPage", "https://www.pcre.org/");
  return info;
}

// Each expected piece is searched for after the end of the previous match. This checks their order
// without fixing the text in between, and at must reach the end of the text. All three processor
// flags are set, so the last line names SSE2.
TEST(Credits, OrderAndLinkMarkup) {
  const engine::CpuFeatures sse2{true, true, true};
  struct Case {
    bool links;
    std::vector<std::string> inOrder;
  };
  const Case cases[] = {
      {false,
       {"Orvane 1.0 Build 1711\n", "Download at: https://site.example.org/\n", "me@example.org\n", "PCRE2",
        "(https://www.pcre.org/)\n", "\nInstruction path: SIMD SSE2 (Pentium 4/Xeon/Opteron)\n"}},
      {true,
       {"Orvane 1.0 Build 1711\n", "Download at: <a id=\"homepage\">https://site.example.org/</a>\n",
        "<a id=\"email\">me@example.org</a>\n", "PCRE2", "(<a id=\"pcrepage\">https://www.pcre.org/</a>)\n",
        "\nInstruction path: SIMD SSE2 (Pentium 4/Xeon/Opteron)\n"}},
  };
  for (const Case& c : cases) {
    const std::string text = CreditsText(SampleInfo(), c.links, sse2);
    std::size_t at = 0;
    for (const std::string& part : c.inOrder) {
      const std::size_t found = text.find(part, at);
      ASSERT_NE(found, std::string::npos) << "links " << c.links << ": " << part << "\n" << text;
      at = found + part.size();
    }
    EXPECT_EQ(at, text.size()) << "the instruction path is the last line";
    // Anchor markup appears exactly when links are asked for.
    EXPECT_EQ(text.find("<a") != std::string::npos, c.links);
    // Only works we use are credited: no outside AVL tree or icon.
    EXPECT_EQ(text.find("avlpage"), std::string::npos);
    EXPECT_EQ(text.find("iconpage"), std::string::npos);
  }
}

// The highest set flag decides the line. The third flag gives SSE2, the second gives SSE even
// without the first, the first alone gives MMX, and none gives the scalar path.
TEST(Credits, InstructionPathFollowsTheProcessorFlags) {
  struct Case {
    engine::CpuFeatures features;
    const char* line;
  };
  const Case cases[] = {
      {{true, true, true}, "Instruction path: SIMD SSE2 (Pentium 4/Xeon/Opteron)"},
      {{true, true, false}, "Instruction path: SIMD SSE (Pentium III/Athlon XP)"},
      {{false, true, false}, "Instruction path: SIMD SSE (Pentium III/Athlon XP)"},
      {{true, false, false}, "Instruction path: SIMD MMX (Pentium MMX/II/Athlon)"},
      {{false, false, false}, "Instruction path: Scalar x86 (486, Pentium)"},
  };
  // InstructionPathLine returns the line without the newline that CreditsText adds around it.
  for (const Case& c : cases) EXPECT_EQ(InstructionPathLine(c.features), c.line);
}

// LinkTarget resolves anchor ids to addresses from the info. E-mail becomes a mailto with the full
// name as subject, and an unknown id gives an empty string.
TEST(Credits, LinkTargetsAndLicence) {
  const settings::PlainHeap info = SampleInfo();
  EXPECT_EQ(LinkTarget(info, "homepage"), "https://site.example.org/");
  EXPECT_EQ(LinkTarget(info, "pcrepage"), "https://www.pcre.org/");
  EXPECT_EQ(LinkTarget(info, "email"), "mailto:me@example.org?subject=Orvane 1.0");
  EXPECT_EQ(LinkTarget(info, "avlpage"), "");
  const std::string licence = PcreLicenceNotice();
  EXPECT_NE(licence.find("Copyright (c) 1997-2022 University of Cambridge"), std::string::npos);
  // The one-argument CreditsText reads the program's own information, and its text must start with
  // the full name followed by the build.
  EXPECT_NE(licence.find("Redistributions in binary form must reproduce"), std::string::npos);
  // The program's own information gives a complete text.
  EXPECT_EQ(CreditsText(false).rfind(settings::ProgramInfo().GetString("FullName") + " Build 1711\n", 0), 0u);
}

}  // namespace
}  // namespace orvane::desktop
