// Keeping the region valid.
#include "editor/region.h"

#include "editor/state.h"

namespace kurvo {

namespace {

bool contains(LineRecord* first, LineRecord* last, const LineRecord* line) {
  for (LineRecord* l = first; l; l = l->next) {
    if (l == line) return true;
    if (l == last) break;
  }
  return false;
}

void forget() {
  if (region.file && region.rectMarkState) region.file->markKind = 0;
  region = Region{};
}

}  // namespace

void clearRegion() {
  if (!region.lineMarkState && !region.rectMarkState) return;
  for (LineRecord* l = region.first; l; l = l->next) {
    if (l->mark == MARK_LINES || l->mark == MARK_RECT) l->mark = MARK_NONE;
    if (l == region.last) break;
  }
  forget();
}

void regionBeforeUnlink(const FileRecord* file, LineRecord* first, LineRecord* last) {
  if (!region.first || region.file != file) return;
  bool hasFirst = contains(first, last, region.first);
  bool hasLast = contains(first, last, region.last);
  if (hasFirst && hasLast) {
    clearRegion();
  } else if (hasFirst) {
    LineRecord* after = last->next;
    if (!after || !after->next) return clearRegion();
    region.first = after;
  } else if (hasLast) {
    LineRecord* before = first->prev;
    if (!before || !before->prev) return clearRegion();
    region.last = before;
  } else if (contains(region.first, region.last, first)) {
    // Lines from inside the region: it stays, minus them.
    return;
  }
}

void regionBeforeFree(const FileRecord* file) {
  if (region.file == file) forget();
}

int regionKind() {
  if (region.rectMarkState) return 2;
  if (region.lineMarkState) return 1;
  return 0;
}

}  // namespace kurvo
