// The two process-wide 65,536-entry case tables through which the matchers compare UTF-16 code
// units (two units are equal when their entries are equal), and the white-space class the
// Boolean expression tokenizer skips.
//
// - identity: entry c is c (case-sensitive comparison).
// - lower: entry c is the C runtime's wide lower-case conversion of c, kept only where it is a
//   proper case pair, that is where converting the result back to upper case gives c again.
//   The runtimes disagree exactly on the one-way mappings (Kelvin sign to k, Ohm sign to omega,
//   capital I with dot to i, the title-case digraphs, capital sharp s); dropping those makes the
//   table the same on every platform. Every folded value folds to itself and has at most one
//   other code unit (its upper-case partner) folding to it; the table is built to keep that.
// - partner: for a folded value v the other unit whose lower entry is v, else v itself.
// - space: the runtime's wide white space, plus the no-break spaces U+00A0, U+2007 and U+202F,
//   which one runtime counts and another does not.
//
// The tables are filled once, on first use or by FillCaseTables, and never change afterwards,
// so any thread may read them.
#pragma once
#include <cstdint>

namespace orvane::search {

// Fills the tables if that has not happened yet. Called when a file view starts; every
// accessor below fills them too, so calling it is never required for correctness.
void FillCaseTables();

const std::uint16_t* IdentityTable();
const std::uint16_t* LowerTable();
const std::uint16_t* PartnerTable();
// The table a matcher compares through: identity when case-sensitive, else lower.
inline const std::uint16_t* CaseTable(bool caseSensitive) {
  return caseSensitive ? IdentityTable() : LowerTable();
}

bool IsWideSpace(char16_t c);
inline char16_t WideLower(char16_t c) { return static_cast<char16_t>(LowerTable()[c]); }

}  // namespace orvane::search
