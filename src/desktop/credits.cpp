/*
 * Builds the About text line by line from the program information, and ends it with the
 * instruction-path line. Each address is wrapped in link markup only when links are asked for.
 * LinkTarget maps the ids used in that markup back to what the About box opens.
 * InstructionPathLine picks the copy path by testing the processor flags from SSE2 down.
 */
#include "desktop/credits.h"

#include "settings/catalogue.h"

namespace orvane::desktop {

namespace {

// The notice text, generated at configure time from the licence file beside this source.
constexpr const char* kPcreLicence =
#include "pcre2_licence.inc"
    ;

// Without links the address is returned as it stands; with them, linkId "email" gives <a
// id="email">ADDRESS</a>.
std::string Address(const std::string& address, const char* linkId, bool links) {
  if (!links) return address;
  return std::string("<a id=\"") + linkId + "\">" + address + "</a>";
}

}  // namespace

std::string CreditsText(const settings::PlainHeap& info, bool links, const engine::CpuFeatures& features) {
  std::string text;
  text += info.GetString("FullName") + " Build " + std::to_string(kBuildNumber) + "\n";
  text += "Written and maintained by the Orvane developers.\n";
  text += "\n";
  text += "Download at: " + Address(info.GetString("Website"), kHomepageLink, links) + "\n";
  text += "Questions, bug reports and suggestions are welcome at " +
          Address(info.GetString("E-mail"), kEmailLink, links) + "\n";
  text += "\n";
  text += "Thanks to everyone who reported a problem or suggested an improvement.\n";
  text += "Orvane's AVL tree and icon are its own work.\n";
  text += "\n";
  text += "Regular expressions: the PCRE2 library, Copyright (c) 1997-2022 University of "
          "Cambridge, under the BSD licence given in PCRE2-LICENCE.txt (" +
          Address(info.GetString("Credits.PCREPage"), kPcrePageLink, links) + ")\n";
  text += "\n";
  text += InstructionPathLine(features) + "\n";
  return text;
}

// The same credits for the running program's information and the processor flags detected now.
std::string CreditsText(bool links) {
  return CreditsText(settings::ProgramInfo(), links, engine::CurrentCpuFeatures());
}

std::string InstructionPathLine(const engine::CpuFeatures& features) {
  engine::CopyPath path = engine::CopyPath::Scalar;
  // The first flag set wins, so a processor reporting SSE and MMX but not SSE2 gets the Sse path;
  // with no flag set, Scalar stays.
  if (features.sse2)
    path = engine::CopyPath::Sse2;
  else if (features.sse)
    path = engine::CopyPath::Sse;
  else if (features.mmx)
    path = engine::CopyPath::Mmx;
  return std::string(kInstructionPathPrefix) + engine::CopyPathName(path);
}

const char* PcreLicenceNotice() { return kPcreLicence; }

std::string LinkTarget(const settings::PlainHeap& info, const std::string& linkId) {
  if (linkId == kHomepageLink) return info.GetString("Website");
  if (linkId == kPcrePageLink) return info.GetString("Credits.PCREPage");
  if (linkId == kEmailLink)
    return "mailto:" + info.GetString("E-mail") + "?subject=" + info.GetString("ProgramName") + " " +
           info.GetString("Version");
  // OpenLink treats this empty result as nothing to open.
  return "";
}

}  // namespace orvane::desktop
