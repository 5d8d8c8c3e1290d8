// The About text: the program's name and build, its maker, the addresses to reach it, the
// works it is built with, and the copy routine the processor allowed. The Windows About box
// shows it with the addresses as links; a terminal page shows it with the addresses written
// out.
#pragma once
#include <string>

#include "engine/block_copy.h"
#include "settings/var_heap.h"

namespace orvane::desktop {

// The build number shown after the program's full name.
inline constexpr int kBuildNumber = 1711;

// The prefix of the last line of the credits.
inline constexpr const char* kInstructionPathPrefix = "Instruction path: ";

// The link ids the About box reacts to.
inline constexpr const char* kHomepageLink = "homepage";
inline constexpr const char* kEmailLink = "email";
inline constexpr const char* kPcrePageLink = "pcrepage";

// The credits, lines ended by "\n", from the program information ("FullName", "Website",
// "E-mail", "Credits.PCREPage") and the processor flags. With links, every address is wrapped in the
// link control's anchor markup: <a id="LINKID">ADDRESS</a>.
std::string CreditsText(const settings::PlainHeap& info, bool links, const engine::CpuFeatures& features);
// The same for the program's own information and the processor flags in force.
std::string CreditsText(bool links);

// "Instruction path: " and the name of the copy path the processor flags select (SSE2, SSE,
// MMX, else the scalar copy, tested in that order).
std::string InstructionPathLine(const engine::CpuFeatures& features);

// The licence notice of the regular-expression library (PCRE2), which its licence asks every
// binary distribution to reproduce. The same text ships beside the program as
// PCRE2-LICENCE.txt.
const char* PcreLicenceNotice();

// The address the About box opens for a link id ("" for an unknown id): the website or a
// credited work's page as it stands, the e-mail link as
// mailto:ADDRESS?subject=PROGRAMNAME VERSION.
std::string LinkTarget(const settings::PlainHeap& info, const std::string& linkId);

}  // namespace orvane::desktop
