/*
 * Holds the explanation texts shown on the preference pages as name/text pairs, together with
 * their count. BuildDefaults copies each pair into the global defaults as a String value. Because
 * every name starts with '_', SaveToRegistry leaves them out, so they exist only in memory and
 * never reach the store.
 */
#include "settings/catalogue_texts.h"

namespace orvane::settings {

// The header declares this array without a bound, so its element count is known only in this unit;
// rows can be added or removed and kExplanationTextCount follows. A name must not match a
// catalogue setting, or that setting's type and text would be replaced by the explanation.
const ExplanationText kExplanationTexts[] = {
    {"_DisplayExplain",
     "The transparent window is available only on Windows 2000, Windows XP and later. It works "
     "best with a graphics card that does the alpha blending in hardware; without it, moving "
     "and redrawing a transparent window can be slow."},
    {"_SearchingExplain",
     "Animated searches will graphically show the progress of a search operation at the "
     "expense of performance.\n"},
    {"_TailingExplain",
     "Tailing follows a file that grows while you read it, such as a log that another program "
     "is writing. At every check Orvane looks at the file's size and time and rescans only the "
     "new end of the file, so tailing is meant for files that only grow at their end."},
    {"_TailingNotice",
     "Tailing is now on.\n\nOrvane rescans only the end of the file. If the file is changed "
     "anywhere but at its end (edited, shortened or replaced), the lines shown can be wrong "
     "until the file is opened again."},
    {"_EditExplain",
     "When you choose the Edit command from the File menu, the given external application will "
     "be launched to edit the file that is currently open."},
    {"_RMBExplain",
     "Enabling the shell integration will add a 'List' verb to the right-click menu for all "
     "files. This is a convenient way to open any file using Orvane.\nThis setting affects all "
     "users."},
    {"_CachingExplain",
     "Orvane reads files through its own I/O cache, so that browsing a huge file does not push "
     "everything else out of the system's file cache. Prefetching reads the next blocks ahead "
     "while you look at the current ones; leave it on unless you have a reason not to."},
    {"_HiveExplain",
     "The index hive keeps the line structure of large files between runs, so that opening "
     "such a file again needs no new scan. Only files larger than the minimum size are stored; "
     "each one takes a small index file in the hive folder."},
    {"_UpdatesExplain",
     "The update check downloads a small text file from the Orvane web site and compares the "
     "version it names with this one. No data about you or your computer is sent. The check "
     "runs only while Orvane is open and the computer is online."},
    {"_DonateExplain",
     "Orvane is free and stays fully usable without paying anything. If you use it "
     "regularly and it saves you time, please consider a voluntary donation: it helps to keep "
     "Orvane maintained and improved. Thank you!"},
    {"_IPaidExplain",
     "Already donated? Press \"I paid!\" to hide the Donations button of this dialog; "
     "\"Just kidding\" brings it back."},
};

// Computed here, where the array's full type is visible; other units see only the extern
// declaration and must use this count instead of sizeof.
const std::size_t kExplanationTextCount = sizeof kExplanationTexts / sizeof kExplanationTexts[0];

}  // namespace orvane::settings
