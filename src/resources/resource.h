// Identifiers of the program's resources: the icon and the tailing notice dialog. The menu is
// not a resource: it is built from the viewer's menu model (viewer/menu_model.h).
#pragma once

#define IDI_MAINICON 160
#define IDD_TAILNOTICE 170  // no number of its own is given; 129 and 143 belong to other dialogs

// Tailing notice controls.
#define IDC_NOTICE_TEXT 1078
#define IDC_NOTICE_DONTSHOW 1077
#define IDC_NOTICE_CLOSE 1021

