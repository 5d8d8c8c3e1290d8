// Identifiers of the desktop integration's resources: the About box, the update notice, the
// About picture and the two images of the Explorer context-menu library.
#pragma once

#define IDD_ABOUT 111
#define IDB_ABOUT 119
#define IDD_UPDATENOTICE 143

// About box controls.
#define IDC_ABOUT_PICTURE 1025
#define IDC_ABOUT_CREDITS 1026
#define IDC_ABOUT_OK 1022
#define IDC_DIALOG_CLOSE 1021

// Update notice controls.
#define IDC_UPDATE_YOURVERSION 1094
#define IDC_UPDATE_LATESTVERSION 1095
#define IDC_UPDATE_MESSAGE 1096
#define IDC_UPDATE_DISABLE 1052
#define IDC_UPDATE_WEBSITE 1097
#define IDC_UPDATE_LATER 1098

// The context-menu library, built for both processor kinds; the program writes out the one
// that matches the system's Explorer.
#define IDR_SHELLEXT_I686 3101
#define IDR_SHELLEXT_X86_64 3102

// The class identifier of the context-menu handler, in registry form. The library's own copy
// (shellext/context_menu.cpp) holds the same value as a GUID.
#define ORVANE_SHELLEXT_CLASS_ID "{6E559837-C2B3-4287-9F75-3DD0D2539534}"
