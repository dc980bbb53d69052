// The models of the editor frame's dialogs: what each shows when it opens,
// the limits of its fields, and what its OK hands to the editor.  None of
// them touches the editor's data: they read its snapshot and post requests
// or key sequences.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "editor/requests.h"
#include "platform/window_services.h"
#include "plotwindow/key_sequence.h"

namespace kurvo {

// Entry fields keep at most this many characters.
inline constexpr size_t kEntryLength = 79;
std::string entryText(const std::string& typed);
// A request carrying an entry field's text.
EditorRequest entryRequest(RequestKind kind, const std::string& typed);

// --- Find String and Search and Replace -------------------------------------

struct SearchBox {
  int control;
  const char* label;
  int bit;
};
// The five check boxes with their bits of searchOptions.
std::vector<SearchBox> searchBoxes();

struct SearchDialog {
  std::string searchText;
  std::string replacement;
  int options = 0;
};
// As the dialog opens: the editor's search text, replacement and options.
SearchDialog openSearchDialog(const EditorSnapshot& editor);
// OK: the request that sets them and runs Find Next (or the replace loop).
EditorRequest searchRequest(const SearchDialog& dialog, bool replace);

// --- Replace? and Exit Confirmation ---------------------------------------------

// The vertical centre of "Replace?" between the frame's bottom and top (in
// either direction of the window system's coordinates): clear of the
// cursor's row, in the lower part of the frame when the cursor is in the
// upper half of the screen area.
int replaceDialogCentre(int cursorRow, int screenTop, int screenBottom, int frameBottom,
                        int frameTop);
// The button a key stands for (Y N Q G U, either case), or 0.
int replaceAnswerKey(char key);
// Yes 1, No 2 (Y or N, either case), or 0.
int confirmationKey(char key);

// --- Command Line Input, Other files, Enter Number, Open File -------------------

// The list of Command Line Input: the history, newest first, blank entries left out.
std::vector<std::string> commandHistoryList(const EditorSnapshot& editor);
EditorRequest commandLineRequest(const std::string& text);

// Other files: the current buffer's name in the entry, the ring's names from it on.
struct OtherFilesDialog {
  std::string entry;
  std::vector<std::string> names;
};
OtherFilesDialog openOtherFiles(const EditorSnapshot& editor);
EditorRequest otherFilesRequest(const std::string& name);

// Enter Number: a whole number from 1 to 2147483647, 1 at first.
inline constexpr long long kNumberMin = 1, kNumberMax = 2147483647;
// The value of the field's text, or nothing when it is not a number in range.
std::optional<int> enterNumberValue(const std::string& text);
EditorRequest multiplierRequest(int value);
// Goto Line nnn: the editor's command line goes to the line.
KeySequence goToLineRequestKeys(int line);

// The option text of the Open dialog's check boxes: read only wins.
std::string openOptions(bool readOnly, bool binary);

}  // namespace kurvo
