// Identifiers of the program's resources: the main menu, the icon and the tailing notice dialog.
// The menu item identifiers are the viewer's own (viewer/input_bindings.h); this file repeats
// them as plain numbers because the resource compiler reads it too.
#pragma once

#define IDR_MAINMENU 102
#define IDI_MAINICON 160
#define IDD_TAILNOTICE 170  // no number of its own is given; 129 and 143 belong to other dialogs

// Tailing notice controls.
#define IDC_NOTICE_TEXT 1078
#define IDC_NOTICE_DONTSHOW 1077
#define IDC_NOTICE_CLOSE 1021

// Menu items.
#define IDM_OPEN 40011
#define IDM_OPENNEWWINDOW 40009
#define IDM_PREFERENCES 57607
#define IDM_EDIT 144
#define IDM_REREAD 40037
#define IDM_CLOSEEXIT 40003
#define IDM_COPY 40021
#define IDM_PASTE 40022
#define IDM_FIND 40025
#define IDM_CANCELSEARCH 40035
#define IDM_FINDNEXT 40033
#define IDM_RESETSEARCH 40034
#define IDM_SEARCHFROMCURRENT 156
#define IDM_MATCHCASE 40031
#define IDM_LITERAL 40026
#define IDM_BOOLEAN 40027
#define IDM_REGEX 40028
#define IDM_SEARCHDOWN 40038
#define IDM_SEARCHUP 40039
#define IDM_ANIMATED 40036
#define IDM_JUNKFILTER 125
#define IDM_WRAP 40023
#define IDM_FILEINFO 40018
#define IDM_TAILING 140
#define IDM_HEXENABLED 150
#define IDM_HEXBYTES 151
#define IDM_HEXWORDS 152
#define IDM_HEXDWORDS 153
#define IDM_HEXQWORDS 154
#define IDM_ALWAYSONTOP 124
#define IDM_TRANSPARENCY 40051
#define IDM_PARSERSENTINEL 40047
#define IDM_HELP 40010
#define IDM_ABOUT 40001
