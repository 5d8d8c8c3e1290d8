// Identifiers of the preferences dialog, its nine pages and their pictures. The control IDs are
// those of the preferences' section table (prefs/section_table.cpp); this file repeats the ones
// the templates need as plain numbers because the resource compiler reads it too.
#pragma once

#define IDD_PREFERENCES 126
#define IDD_PAGE_PARSING 129
#define IDD_PAGE_CACHING 130
#define IDD_PAGE_HIVE 131
#define IDD_PAGE_DISPLAY 132
#define IDD_PAGE_WINDOWS 133
#define IDD_PAGE_DONATIONS 135
#define IDD_PAGE_TAILING 138
#define IDD_PAGE_UPDATES 142
#define IDD_PAGE_SEARCHING 149

#define IDB_SHELLMENU 134
#define IDB_DONATE 137

// The dialog's own controls.
#define IDC_PREFS_CATEGORY_LABEL 1035
#define IDC_SECTION_PICKER 1036
#define ID_APPLY 1037
#define IDC_PAGE_PLACEHOLDER 1038
#define IDC_PAGE_GROUP 1039
#define ID_DEFAULTS 3
#define ID_OK 1022
#define ID_CANCEL 1021
#define IDC_GOTODONATE 1074

// Page controls without a table entry: the alpha unit label and the two pictures.
#define IDC_ALPHA_UNIT 1031
#define IDC_SHELL_PICTURE 1065
#define IDC_DONATE_PICTURE 1091
