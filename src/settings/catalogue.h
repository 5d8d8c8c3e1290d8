// The catalogue of every setting the program knows, with its default and the attributes the
// preferences dialog uses, and the program information.
//
// Attributes of a setting (entries of its attribute heap):
//   "min", "max"     DWord  smallest and largest value the dialog accepts (read as signed 64-bit)
//   "gran"           DWord  the dialog rounds entered values down to a multiple of it; 0 means 1
//   "dispvalorder"   DWord  1: the value is a base-2 exponent, the dialog shows 2 to that power
//   "validlist"      String the allowed texts of a text setting, separated by '^'
// A setting has the numeric attributes, a valid list, or none.
#pragma once
#include <optional>
#include <string>

#include "settings/var_heap.h"

namespace orvane::settings {

// The store key of the current settings, below the current user's root.
inline constexpr char kSettingsKeyPath[] = "SOFTWARE\\Orvane";

// The global defaults: one process-wide heap holding every setting of the catalogue with its
// attributes, and the explanation texts (names starting with '_'). Built on first use, from
// whatever thread asks first (the language makes that initialisation thread-safe), and never
// changed afterwards.
const SettingsHeap& GlobalDefaults();

// The program information: "ProgramName", "Version", "FullName", "UpdatesFile", "Website",
// "E-mail" and the credit addresses. Built on first use like the defaults.
const PlainHeap& ProgramInfo();

// A new, empty current-settings heap: parent the global defaults, store location the current
// user's settings key. Nothing is loaded; call LoadFromRegistry for that.
SettingsHeap MakeCurrentSettings();

// A value's text for the named setting fitted to the catalogue: for a numeric setting (one with
// "min" and "max") a number, clamped into that range, as plain decimal text, and nullopt for a
// text that is no number; the texts of other settings as they are.
std::optional<std::string> FitToCatalogue(const std::string& name, const std::string& text);
// Every own value of the heap fitted to the catalogue; one that is no number where a number
// belongs takes the setting's default. Values whose text `inForce` holds already (the current
// settings, when given) are left as they are: only what is new enters.
void FitHeapToCatalogue(SettingsHeap& heap, const SettingsHeap* inForce = nullptr);

// Sets a known setting from text, typed as the heap chain knows it: DWord and QWord take an
// optionally signed decimal number (negative numbers wrap, as they are stored unsigned), String
// any text, Binary its "hh " text. False, with nothing changed, for a name no heap in the chain
// knows or a number that is not one. Ranges are not checked.
bool SetSettingFromText(SettingsHeap& heap, const std::string& name, const std::string& text);

}  // namespace orvane::settings
