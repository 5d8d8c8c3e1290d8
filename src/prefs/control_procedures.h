// The procedures of controls whose behaviour the generic page logic cannot express: the font
// list, the transparency and colour previews, the index-hive tools, the editor chooser, the
// shell-integration switch, the update controls and the donation buttons. Each acts only on the
// events named beside it and reaches the system through the context's PickerHost.
#pragma once
#include "prefs/picker_types.h"

namespace orvane::prefs {

void FontNameComboBoxProc(PickerContext& c, int section, int control, PickerEvent event);    // Init
void AlphaSpinButtonProc(PickerContext& c, int section, int control, PickerEvent event);     // Clicked, Init, Destroy
void PickColorButtonProc(PickerContext& c, int section, int control, PickerEvent event);     // Clicked, Destroy
void HiveBrowseButtonProc(PickerContext& c, int section, int control, PickerEvent event);    // Clicked
void HiveCompressionButtonProc(PickerContext& c, int section, int control, PickerEvent event);  // Init
void HiveStatsTextProc(PickerContext& c, int section, int control, PickerEvent event);       // Clicked, Init
void HiveClearButtonProc(PickerContext& c, int section, int control, PickerEvent event);     // Clicked
void EditBrowseButtonProc(PickerContext& c, int section, int control, PickerEvent event);    // Clicked
void ShellIntButtonProc(PickerContext& c, int section, int control, PickerEvent event);      // Init, Apply
void UpdateDaysLeftTextProc(PickerContext& c, int section, int control, PickerEvent event);  // Refresh, Apply, Init
void UpdateNowButtonProc(PickerContext& c, int section, int control, PickerEvent event);     // Clicked
void IPaidButtonProc(PickerContext& c, int section, int control, PickerEvent event);         // Clicked
void JustKiddingButtonProc(PickerContext& c, int section, int control, PickerEvent event);   // Clicked
void DonateButtonProc(PickerContext& c, int section, int control, PickerEvent event);        // Clicked

}  // namespace orvane::prefs
