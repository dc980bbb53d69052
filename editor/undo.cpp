// Undo records, undo, redo and undelete.
#include "editor/undo.h"

#include <new>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "editor/region.h"
#include "editor/state.h"
#include "script/runner.h"
#include "text/files.h"
#include "text/settings.h"

namespace kurvo {

namespace {

// Set while a redo runs: its records go to the undo list without emptying
// the redo list it is working through.
bool redoing = false;

// LINE_CHANGED records in undo lists, by their buffer line.
std::unordered_map<const LineRecord*, int>& lineChanges() {
  // The key is the line itself, so these counts cover the undo lists of every buffer together.
  static std::unordered_map<const LineRecord*, int> counts;
  return counts;
}

// References into a FileRecord, so that one piece of code serves both lists: what is written
// through them changes the file's own fields. undoList tells append, unlinkNewest and dropOldest
// which bookkeeping applies.
struct ListEnds {
  UndoRecord*& newest;
  UndoRecord*& oldest;
  int32_t& count;
  bool undoList;
};

ListEnds listOf(FileRecord* file, bool redo) {
  if (redo) return {file->redoNewest, file->redoOldest, file->redoCount, false};
  return {file->undoNewest, file->undoOldest, file->undoCount, true};
}

// An entry exists only while its count is positive, which is why hasLineChange can test for mere
// presence.
void countLineChange(const UndoRecord* r, int delta) {
  if (r->kind != LINE_CHANGED) return;
  auto& counts = lineChanges();
  int& n = counts[r->third];
  n += delta;
  if (n <= 0) counts.erase(r->third);
}

// Frees a list of lines a record owns, with the file bytes they remember.
void freeOwnedLines(LineRecord* first) {
  forgetFileForms(first);
  freeLines(first);
}

// Frees what a record owns.
void freeOwned(int kind, LineRecord* first, LineRecord* last, LineRecord* third) {
  // LINES_INSERTED falls to the default because its lines stand in the buffer. The buffer lines
  // named by LINE_CHANGED and BLOCK_CHANGED records are left alone for the same reason; only the
  // saved copies go.
  switch (kind) {
    case LINE_CHANGED:
    case RECT_MOVED:
      freeOwnedLines(first);
      break;
    case LINES_DELETED:
      // Ends the list at the range's last line, so that freeing cannot run on into lines outside
      // the record.
      if (last) last->next = nullptr;
      freeOwnedLines(first);
      break;
    case BLOCK_CHANGED:
      freeOwnedLines(third);
      break;
    default:
      break;
  }
}

void freeRecord(UndoRecord* r) {
  freeOwned(r->kind, r->first, r->last, r->third);
  delete r;
}

// undoPosition numbers the buffer's state along its history: adding to the undo list moves it up
// by one, unlinkNewest moves it down, and dropOldest leaves it alone. savedPosition is a value on
// the same scale, so the two stay comparable after old records are gone.
void append(FileRecord* file, UndoRecord* r, bool redo) {
  ListEnds list = listOf(file, redo);
  r->older = list.newest;
  r->newer = nullptr;
  if (list.newest) list.newest->newer = r;
  list.newest = r;
  if (!list.oldest) list.oldest = r;
  ++list.count;
  if (list.undoList) {
    ++file->undoPosition;
    countLineChange(r, 1);
  }
}

// Takes the newest record out of a list (its owned lines stay with it).
UndoRecord* unlinkNewest(FileRecord* file, bool redo) {
  ListEnds list = listOf(file, redo);
  UndoRecord* r = list.newest;
  if (!r) return nullptr;
  list.newest = r->older;
  if (list.newest)
    list.newest->newer = nullptr;
  else
    list.oldest = nullptr;
  --list.count;
  if (list.undoList) {
    --file->undoPosition;
    countLineChange(r, -1);
  }
  return r;
}

void freeList(FileRecord* file, bool redo) {
  while (redo ? file->redoOldest : file->undoOldest) dropOldest(file, redo);
}

// A new change makes the redo list's states unreachable.
void forgetRedo(FileRecord* file) {
  if (!file->redoNewest) return;
  // This has to run before the new record is appended. Saved at position 5 and undone to 4, the
  // saved state lies in the redo list, and 5 > 4 marks it lost; after the append the position
  // would be 5 again and pass for the saved state.
  if (file->savedPosition > file->undoPosition) file->savePointLost = true;
  freeList(file, true);
}

// Recording is off: every buffer's lists go, what the record would own too.
void recordingOff(FileRecord* file, int kind, LineRecord* first, LineRecord* last,
                  LineRecord* third) {
  freeOwned(kind, first, last, third);
  FileRecord* f = file;
  // The walk ends on coming back to the starting buffer or at a null link. A record that undoStep
  // is reversing has been unlinked already, so it is not freed here and undoStep can still delete
  // it.
  do {
    freeUndoLists(f);
    f = f->next;
  } while (f && f != file);
  loseSavePoint(file);
  requestFullReset();
}

// Drops the oldest commands, each with all its records, until the list is
// within `limit`; the newest command stays whole however many records it has.
void dropOldestCommands(FileRecord* file, bool redo, int limit) {
  // With a limit of 4 and commands of 3, 2 and 1 records, the oldest goes with all its 3, leaving
  // 3 rather than 4: the rest of a cut command could not restore the state before it. The
  // references in ListEnds let the loop see what dropOldest changes.
  ListEnds list = listOf(file, redo);
  // The newest command's records are the newest chain + 1 of the list.
  auto olderThanNewest = [&] { return list.count > list.newest->chain + 1; };
  while (list.count > limit && olderThanNewest()) {
    dropOldest(file, redo);
    while (list.oldest && list.oldest->chain > 0 && olderThanNewest()) dropOldest(file, redo);
  }
}

// In the default case `third` is the line as it now stands and first->text is its text before the
// change. After a reversal this still holds, because exchangeText has put the two that way round.
EditReport reportOf(const UndoRecord& r) {
  switch (r.kind) {
    case LINES_DELETED:
      return {EDIT_DELETED, r.first, r.last, nullptr, nullptr};
    case LINES_INSERTED:
      return {EDIT_INSERTED, r.first, r.last, nullptr, nullptr};
    case BLOCK_CHANGED:
      return {EDIT_RANGE, r.first, r.last, nullptr, r.third};
    default:
      return {EDIT_CHANGED, r.third, r.third, r.first->text, nullptr};
  }
}

int report(FileRecord* file, const EditReport& edit, Message& message) {
  std::string text;
  if (updateAfterEdit(file, text, edit) == 0) return 0;
  setMessage(message, text);
  return -1;
}

// Counts both ends of the range. It stops at the end of the list if `last` is not met, and a null
// `first` gives 0.
int32_t countRange(LineRecord* first, LineRecord* last) {
  int32_t n = 0;
  for (LineRecord* l = first; l; l = l->next) {
    ++n;
    if (l == last) break;
  }
  return n;
}

// Swaps contents, not records: the buffer line keeps its address, links and number, so pointers to
// it in other records stay valid. The saved copy then holds the replaced text, ready to serve the
// inverse record.
void exchangeText(LineRecord* a, LineRecord* b) {
  std::swap(a->text, b->text);
  std::swap(a->changes, b->changes);
}

// Links first..last back in front of `following`.
void relink(LineRecord* first, LineRecord* last, LineRecord* following) {
  // Read first, because following->prev is overwritten below.
  LineRecord* before = following->prev;
  first->prev = before;
  last->next = following;
  if (before) before->next = first;
  following->prev = last;
}

// Unlinks first..last from their list.
void unlinkRange(FileRecord* file, LineRecord* first, LineRecord* last) {
  // Runs while the range is still linked and still carries its marks; both are gone by the end of
  // this function.
  regionBeforeUnlink(file, first, last);
  for (LineRecord* l = first; l; l = l->next) {
    if (l->mark == MARK_LINES || l->mark == MARK_RECT) l->mark = MARK_NONE;
    if (l == last) break;
  }
  if (first->prev) first->prev->next = last->next;
  if (last->next) last->next->prev = first->prev;
  first->prev = nullptr;
  last->next = nullptr;
}

// Carries out one record backwards and records its inverse with chain i.
int reverse(UndoRecord* r, int i, LineRecord*& cursorLine, FileRecord* placeMarks,
            Message& message) {
  FileRecord* file = r->file;
  // Each case changes the buffer first and records afterwards, since recordUndo reports a change
  // already applied. Deletion and insertion are each other's inverse, a block change is its own,
  // and RECT_MOVED comes back as LINE_CHANGED.
  switch (r->kind) {
    case LINE_CHANGED:
    case RECT_MOVED:
      exchangeText(r->first, r->third);
      cursorLine = r->third;
      return recordUndo(r->first, nullptr, r->third, nullptr, file, LINE_CHANGED, i, message);
    case LINES_DELETED: {
      // This relies on records being reversed strictly newest first: the buffer is then as the
      // deletion left it, and `third` is again the line the range stood in front of.
      relink(r->first, r->last, r->third);
      cursorLine = r->first;
      renumberFrom(r->first->prev, file);
      int32_t n = countRange(r->first, r->last);
      shiftPlaceMarks(placeMarks, file, r->first->number, n);
      return recordUndo(r->first, r->last, r->first->prev, nullptr, file, LINES_INSERTED, i,
                        message);
    }
    case LINES_INSERTED: {
      LineRecord* after = r->last->next;
      int32_t from = r->first->number;
      int32_t n = countRange(r->first, r->last);
      unlinkRange(file, r->first, r->last);
      cursorLine = after;
      renumberFrom(after->prev, file);
      shiftPlaceMarks(placeMarks, file, from + n, -n);
      return recordUndo(r->first, r->last, after, nullptr, file, LINES_DELETED, i, message);
    }
    case BLOCK_CHANGED: {
      LineRecord* copy = r->third;
      // Buffer lines and copies are walked in step, up to the last affected line or the end of the
      // shorter list.
      for (LineRecord* l = r->first; l && copy; l = l->next, copy = copy->next) {
        exchangeText(l, copy);
        if (l == r->last) break;
      }
      cursorLine = r->first;
      return recordUndo(r->first, r->last, r->third, r->count, file, BLOCK_CHANGED, i, message);
    }
    default:
      return 0;
  }
}

// `changed` from where the buffer now stands in its history.
void recomputeChanged(FileRecord* file) {
  // Reaching the save point clears even a 2. Elsewhere a 2, which recordUndo sets once a list
  // outgrows undo_limit, is not lowered to 1.
  bool atSavePoint = !file->savePointLost && file->undoPosition == file->savedPosition;
  if (atSavePoint)
    file->changed = 0;
  else if (file->changed != 2)
    file->changed = 1;
}

}  // namespace

int recordUndo(LineRecord* first, LineRecord* last, LineRecord* third, LineRecord* count,
               FileRecord* file, int kind, int chain, Message& message) {
  int limit = settingValue(&Settings::undo_limit);
  if (limit < 1) {
    recordingOff(file, kind, first, last, third);
    return 0;
  }
  // A chain of 2 gives c = 2 with trimming; -3 gives 3 - 1 = 2 without it, and -1 gives a first
  // record.
  bool trim = chain >= 0;
  int c = trim ? chain : -chain - 1;
  bool redo = editorState.undoing;
  if (!editorState.undoing && !redoing) forgetRedo(file);
  ListEnds list = listOf(file, redo);
  // A chain continues only the record just before it.
  if (c > 0 && (!list.newest || list.newest->chain != c - 1)) c = 0;
  auto* r =
      new (std::nothrow) UndoRecord{first, last, third, count, file, kind, c, nullptr, nullptr};
  if (!r) {
    setMessage(message, "out of dynamic memory");
    loseSavePoint(file);
    return -1;
  }
  append(file, r, redo);
  // The limit counts records, not commands. Trimming spares the newest command, so r is still
  // alive for the report below.
  if (list.count > limit) {
    file->changed = 2;
    if (trim) dropOldestCommands(file, redo, limit);
  }
  // On -1 from here the record is already in its list and the change stays in the buffer; only the
  // report has failed.
  if (report(file, reportOf(*r), message) != 0) return -1;
  return list.count;
}

int recordLineChange(LineRecord* snapshot, LineRecord* line, FileRecord* file, Message& message) {
  if (settingValue(&Settings::undo_limit) < 1) {
    recordingOff(file, LINE_CHANGED, snapshot, nullptr, line);
    return 0;
  }
  UndoRecord* newest = file->undoNewest;
  // The existing record holds the text from before the first of these edits, so a single undo goes
  // back over them all and the new snapshot serves the report alone.
  if (newest && newest->kind == LINE_CHANGED && newest->third == line &&
      newest->third->number == line->number && mayExtendNewest(file)) {
    // Consecutive edits of one line are one step; the runner still hears it.
    int status = report(file, {EDIT_CHANGED, line, line, snapshot->text, nullptr}, message);
    // Freed only after the report has read the old text from it. A merged edit leads away from the
    // redo list's states as much as a recorded one, hence forgetRedo here too.
    freeLines(snapshot);
    forgetRedo(file);
    return status;
  }
  return recordUndo(snapshot, nullptr, line, nullptr, file, LINE_CHANGED, 0, message) < 0 ? -1 : 0;
}

int undoStep(LineRecord*& cursorLine, FileRecord* file, FileRecord* placeMarks, Message& message,
             bool redo) {
  if (!(redo ? file->redoNewest : file->undoNewest)) {
    setMessage(message, redo ? "no redo items left" : "no undo items left");
    return -1;
  }
  // Set after the check for an empty list, so the early return leaves neither flag on. They decide
  // which list recordUndo gives the inverses to.
  editorState.undoing = !redo;
  redoing = redo;
  int status = 0;
  // i becomes the inverse's chain. Records with chains 0, 1, 2 come off as 2, 1, 0 and their
  // inverses are recorded as 0, 1, 2, so the other list again holds one whole command. A failure
  // is remembered, but the loop goes on to the command's first record.
  for (int i = 0;; ++i) {
    UndoRecord* r = unlinkNewest(file, redo);
    if (!r) break;
    int32_t chain = r->chain;
    if (reverse(r, i, cursorLine, placeMarks, message) < 0) status = -1;
    delete r;  // what it owned now belongs to the inverse or the buffer
    if (chain <= 0 || !(redo ? file->redoNewest : file->undoNewest)) break;
  }
  editorState.undoing = false;
  redoing = false;
  recomputeChanged(file);
  return status;
}

int undelete(LineRecord*& cursorLine, FileRecord* file, FileRecord* placeMarks, Message& message) {
  UndoRecord* newest = file->undoNewest;
  while (newest && newest->kind != LINES_DELETED) newest = newest->older;
  if (!newest) {
    setMessage(message, "no delete items found");
    return -1;
  }
  UndoRecord* oldest = newest;
  // A chain of k means that k older records belong to the same command; this steps back to its
  // first record, or to the oldest one still kept.
  for (int k = newest->chain; k > 0 && oldest->older; --k) oldest = oldest->older;
  // Copies first: recording may trim the very records they come from.
  std::vector<LineRecord*> groups;
  for (UndoRecord* r = oldest;; r = r->newer) {
    if (r->kind == LINES_DELETED) {
      LineRecord* copies = copyLines(message, r->first, nullptr);
      // Nothing has been inserted yet, so giving up only has to free the copies made so far.
      if (!copies) {
        for (LineRecord* g : groups) freeLines(g);
        return -1;
      }
      groups.push_back(copies);
    }
    if (r == newest) break;
  }
  // Moves on past each inserted group, so that the groups land one behind the other; cursorLine
  // itself stays where it is.
  LineRecord* after = cursorLine;
  int status = 0;
  for (size_t position = 0; position < groups.size(); ++position) {
    LineRecord* first = groups[position];
    LineRecord* last = lastLine(first);
    for (LineRecord* l = first; l; l = l->next) {
      l->changes = 1;
      l->mark = MARK_NONE;
      l->flags = after->flags;
    }
    relink(first, last, after->next);
    renumberFrom(after, file);
    shiftPlaceMarks(placeMarks, file, first->number, countRange(first, last));
    after = last;
    if (file->changed != 2) file->changed = 1;
    // The group's position serves as its chain, so three groups are recorded as 0, 1, 2 and one
    // undo takes them all out again.
    if (recordUndo(first, last, first->prev, nullptr, file, LINES_INSERTED,
                   static_cast<int>(position), message) < 0)
      status = -1;
  }
  return status;
}

namespace {

// The lines a record keeps of its own, not those it finds in the buffer.
template <class Visit>
void keptLines(const UndoRecord* r, Visit visit) {
  auto walk = [&](LineRecord* from, const LineRecord* to) {
    for (LineRecord* l = from; l; l = l->next) {
      visit(l);
      if (l == to) break;
    }
  };
  switch (r->kind) {
    case LINE_CHANGED:
    case RECT_MOVED:
      visit(r->first);
      break;
    case LINES_DELETED:
      walk(r->first, r->last);
      break;
    case BLOCK_CHANGED:
      walk(r->third, r->count);
      break;
    default:
      break;
  }
}

}  // namespace

int convertUndoTexts(FileRecord* file, bool toAlternate) {
  std::string (*convert)(const char*) = toAlternate ? hexLineToAltRep : altRepLineToHex;
  std::vector<std::pair<LineRecord*, char*>> converted;
  std::unordered_set<const LineRecord*> seen;
  try {
    // This pass only builds new texts. No line is altered until every conversion has succeeded, so
    // when memory runs out the lists still hold their old texts.
    for (UndoRecord* newest : {file->undoNewest, file->redoNewest}) {
      for (const UndoRecord* r = newest; r; r = r->older) {
        keptLines(r, [&](LineRecord* line) {
          // A line met a second time is skipped, so it is converted once.
          if (!seen.insert(line).second) return;
          std::string text = convert(line->text);
          char* copy = allocText(text.data(), text.size());
          if (!copy) throw std::bad_alloc();
          converted.emplace_back(line, copy);
        });
      }
    }
  } catch (const std::bad_alloc&) {
    for (auto& entry : converted) freeText(entry.second);
    return 1;
  }
  // A line's flags tell its form too: a save reads the first line's.
  for (auto& [line, text] : converted) {
    freeText(line->text);
    line->text = text;
    line->flags = static_cast<uint8_t>(toAlternate ? line->flags | OPEN_ALT_REP
                                                   : line->flags & ~OPEN_ALT_REP);
  }
  return 0;
}

void dropOldest(FileRecord* file, bool redo) {
  ListEnds list = listOf(file, redo);
  UndoRecord* r = list.oldest;
  if (!r) return;
  list.oldest = r->newer;
  if (list.oldest)
    list.oldest->older = nullptr;
  else
    list.newest = nullptr;
  --list.count;
  if (list.undoList) {
    countLineChange(r, -1);
    // Undo can still reach positions undoPosition - count to undoPosition. At position 10 with 4
    // records left that is 6 to 10: a save point at 6 survives, one at 5 is lost.
    if (file->savedPosition < file->undoPosition - list.count) file->savePointLost = true;
  } else if (file->savedPosition > file->undoPosition + list.count) {
    // Redo reaches up to undoPosition + count: at position 4 with 2 records left, a save point at
    // 7 is lost.
    file->savePointLost = true;
  }
  freeRecord(r);
}

void freeUndoLists(FileRecord* file) {
  freeList(file, false);
  freeList(file, true);
}

// Searches this buffer's list only. hasLineChange counts over all buffers, so a hit there does not
// replace this search.
UndoRecord* newestLineChange(FileRecord* file, const LineRecord* line) {
  for (UndoRecord* r = file->undoNewest; r; r = r->older)
    if (r->kind == LINE_CHANGED && r->third == line) return r;
  return nullptr;
}

bool hasLineChange(const LineRecord* line) { return lineChanges().count(line) > 0; }

bool mayExtendNewest(const FileRecord* file) {
  // Merging leaves undoPosition as it is, so an edit merged at a valid save point would go
  // unnoticed by recomputeChanged.
  return file->savePointLost || file->undoPosition != file->savedPosition;
}

// Also makes a lost save point valid again.
void markSaved(FileRecord* file) {
  file->savedPosition = file->undoPosition;
  file->savePointLost = false;
  file->changed = 0;
}

// savedPosition keeps its value, but recomputeChanged and mayExtendNewest disregard it until
// markSaved clears the flag.
void loseSavePoint(FileRecord* file) { file->savePointLost = true; }

}  // namespace kurvo
