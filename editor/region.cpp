// Keeping the region valid.
#include "editor/region.h"

#include "editor/state.h"

namespace kurvo {

namespace {

// Both ends are included; a null `line` is not found.
bool contains(LineRecord* first, LineRecord* last, const LineRecord* line) {
  for (LineRecord* l = first; l; l = l->next) {
    if (l == line) return true;
    if (l == last) break;
  }
  return false;
}

// Leaves the marks on the lines alone, so clearRegion() must reset them first, while the region's
// ends are still known.
void forget() {
  if (regionState.file && regionState.rectMarkState) regionState.file->markKind = 0;
  regionState = Region{};
}

}  // namespace

void clearRegion() {
  if (!regionState.lineMarkState && !regionState.rectMarkState) return;
  for (LineRecord* l = regionState.first; l; l = l->next) {
    if (l->mark == MARK_LINES || l->mark == MARK_RECT) l->mark = MARK_NONE;
    if (l == regionState.last) break;
  }
  forget();
}

// Must run while the lines are still linked, as it reads the neighbours of the range. With region
// 3 to 6, unlinking 2 to 4 moves its start to 5.
void regionBeforeUnlink(const FileRecord* file, LineRecord* first, LineRecord* last) {
  if (!regionState.first || regionState.file != file) return;
  bool hasFirst = contains(first, last, regionState.first);
  bool hasLast = contains(first, last, regionState.last);
  if (hasFirst && hasLast) {
    clearRegion();
  } else if (hasFirst) {
    LineRecord* after = last->next;
    // A line without a successor is the end marker, which cannot begin a region.
    if (!after || !after->next) return clearRegion();
    regionState.first = after;
  } else if (hasLast) {
    LineRecord* before = first->prev;
    if (!before || !before->prev) return clearRegion();
    regionState.last = before;
  }
  // Lines from inside the region, or from outside it, leave its ends alone.
}

void regionBeforeFree(const FileRecord* file) {
  // No walk over the lines, whose marks go with them.
  if (regionState.file == file) forget();
}

int regionKind() {
  if (regionState.rectMarkState) return 2;
  if (regionState.lineMarkState) return 1;
  return 0;
}

}  // namespace kurvo
