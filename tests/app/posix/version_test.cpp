// The terminal program's --version: its name and version, then the licence notice the
// regular-expression library asks binary distributions to carry.
#include <gtest/gtest.h>

#include <string>

#include "support/command_output.h"

namespace {

TEST(TerminalProgram, VersionCarriesTheRegexLibrarysLicence) {
  const std::string out = orvane::test::CommandOutput(std::string("'") + ORVANE_PROGRAM + "' --version");
  EXPECT_EQ(out.rfind("Orvane 1.0\n", 0), 0u) << out;
  EXPECT_NE(out.find("PCRE2 LICENCE"), std::string::npos);
  EXPECT_NE(out.find("Copyright (c) 1997-2022 University of Cambridge"), std::string::npos);
  EXPECT_NE(out.find("POSSIBILITY OF SUCH DAMAGE."), std::string::npos);
}

}  // namespace
