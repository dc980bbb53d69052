// The incremental update: a new run's pending list is merged into the
// displayed picture so that only what changed is erased and drawn.
#include <new>

#include "graphics/items.h"
#include "graphics/pages.h"
#include "graphics/state.h"

namespace kurvo {

int compareNodes(const DisplayNode* old, const DisplayNode* fresh) {
  if (old->line == fresh->line) {
    if (old->callLine != fresh->callLine || old->ordinal != fresh->ordinal) return 0;
    // The node's flags count with the base: a stroke that became a fill
    // on the same line must be drawn again.
    bool same = sameBase(*old->item, *fresh->item) && old->fill == fresh->fill &&
                old->joined == fresh->joined && old->closed == fresh->closed;
    return same ? 1 : 2;
  }
  return old->line < fresh->line ? 3 : 4;
}

namespace {

// The two lists of a merge, each ending in its sentinel.
struct Merge {
  DisplayList& shown;    // D
  DisplayList& pending;  // P
  DisplayNode* shownEnd = nullptr;
  DisplayNode* pendingEnd = nullptr;
};

bool isSentinel(const DisplayNode* n) { return n->kind() == KIND_SENTINEL; }

// Run markers are where the merge stops when they do not pair up; axes
// frames are erased and inserted like any item.
bool isRunMarker(const DisplayNode* n) {
  return n->kind() == KIND_RUN_START || n->kind() == KIND_RUN_END;
}

void setStates(DisplayNode* first, DisplayNode* last, NodeState state) {
  for (DisplayNode* n = first;; n = n->next) {
    n->setState(state);
    if (n == last) return;
  }
}

// Moves first..last (in drawing order, all in `from`) before `position`.
void moveBefore(DisplayList& from, DisplayNode* first, DisplayNode* last, DisplayNode* position,
                NodeState state) {
  if (first == position) return;
  unlinkRange(from, first, last);
  setStates(first, last, state);
  linkBefore(position, first, last);
}

// The last node before the trailing nodes of non-zero kind that end a list.
DisplayNode* lastBeforeTrailingMarks(DisplayNode* end) {
  DisplayNode* n = end;
  while (n->prev != end && n->prev->kind() != KIND_ITEM && n->prev->kind() != KIND_AXES)
    n = n->prev;
  // n is the first trailing mark; the node before it ends the run of items.
  return n->prev == end ? nullptr : n->prev;
}

// The list's run end marker, or its sentinel `end` when it has none.
DisplayNode* runEndOr(DisplayNode* end) {
  return end->prev != end && end->prev->kind() == KIND_RUN_END ? end->prev : end;
}

// Moves the nodes from `from` up to the trailing marks of its list before
// `position` in the other list.  Nothing moves when `from` is itself a mark.
void moveRest(DisplayList& list, DisplayNode* from, DisplayNode* listEnd, DisplayNode* position,
              NodeState state) {
  DisplayNode* last = lastBeforeTrailingMarks(listEnd);
  if (!last) return;
  for (DisplayNode* n = from; n != listEnd; n = n->next) {
    if (n == last) {
      moveBefore(list, from, last, position, state);
      return;
    }
  }
}

DisplayNode* appendSentinel(DisplayList& list) {
  auto* marker = new (std::nothrow) MarkerItem;
  NodeFields f;
  f.kind = KIND_SENTINEL;
  DisplayNode* n = marker ? appendNode(list, marker, f) : nullptr;
  if (!n) delete marker;
  return n;
}

DisplayNode* firstWithLine(const DisplayList& list, DisplayNode* end, const DisplayNode* like) {
  for (DisplayNode* n = list.first(); n != end; n = n->next)
    if (n->line == like->line && n->callLine == like->callLine) return n;
  return nullptr;
}

// Whether two nodes match during resynchronisation (never a sentinel).
bool identical(const DisplayNode* old, const DisplayNode* fresh) {
  return !isSentinel(old) && !isSentinel(fresh) && compareNodes(old, fresh) == 1;
}

class MergeLoop {
 public:
  explicit MergeLoop(Merge& m) : m_(m) {}

  void run(DisplayNode* o, DisplayNode* n) {
    o_ = o;
    n_ = n;
    while (!(o_ == m_.shownEnd && n_ == m_.pendingEnd) && step()) {
    }
  }

 private:
  // One step of the loop; false when the merge stops here.
  bool step() {
    NodeKind ko = o_->kind(), kn = n_->kind();
    if (n_ == m_.pendingEnd) {
      // The new run has been flushed up to here; the next flush goes on.
      if (o_ != m_.shownEnd) resumeNode = o_;
      return false;
    }
    if (o_ == m_.shownEnd || ko == KIND_RUN_END) {
      if (kn < KIND_RUN_END) {
        // The rest of the new run is new.
        moveRest(m_.pending, n_, m_.pendingEnd, o_, STATE_TO_DRAW);
        return false;
      }
      if (o_ == m_.shownEnd) return false;
    } else if (kn == KIND_RUN_END) {
      // The rest of the old run is gone.
      moveRest(m_.shown, o_, m_.shownEnd, n_, STATE_TO_ERASE);
      return false;
    }
    switch (compareNodes(o_, n_)) {
      case 1:
        if (n_->item->axesPart()) replaceAxes(n_->item, o_->item);
        advanceBoth();
        return true;
      case 2:
        exchange(o_, n_);
        advanceBoth();
        return true;
      case 3:
        if (isRunMarker(o_)) return stopAt(o_);
        o_ = moveOne(m_.shown, o_, n_, STATE_TO_ERASE);
        return true;
      case 4:
        if (isRunMarker(n_)) return stopAt(o_);
        n_ = moveOne(m_.pending, n_, o_, STATE_TO_DRAW);
        return true;
      default:
        return resynchronise();
    }
  }

  bool stopAt(DisplayNode* o) {
    resumeNode = o;
    return false;
  }

  void advanceBoth() {
    o_ = o_->next;
    n_ = n_->next;
  }

  // Moves one node before `position` in the other list; returns its successor.
  static DisplayNode* moveOne(DisplayList& list, DisplayNode* node, DisplayNode* position,
                              NodeState state) {
    DisplayNode* next = node->next;
    moveBefore(list, node, node, position, state);
    return next;
  }

  // The displayed node takes the new item (to be drawn), the pending node
  // the old one (to be erased).
  static void exchange(DisplayNode* o, DisplayNode* n) {
    std::swap(o->item, n->item);
    std::swap(o->closed, n->closed);
    std::swap(o->joined, n->joined);
    std::swap(o->fill, n->fill);
    o->setState(STATE_TO_DRAW);
    n->setState(STATE_TO_ERASE);
  }

  // Same line, another call or ordinal: look ahead in both lists for the
  // next pair that matches.
  bool resynchronise() {
    DisplayNode* pendingProbe = n_;
    DisplayNode* shownProbe = o_;
    while (pendingProbe != m_.pendingEnd || shownProbe != m_.shownEnd) {
      if (pendingProbe != m_.pendingEnd) {
        pendingProbe = pendingProbe->next;
        if (identical(o_, pendingProbe)) {
          moveBefore(m_.pending, n_, pendingProbe->prev, o_, STATE_TO_DRAW);
          n_ = pendingProbe;
          return true;
        }
      }
      if (shownProbe != m_.shownEnd) {
        shownProbe = shownProbe->next;
        if (identical(shownProbe, n_)) {
          moveBefore(m_.shown, o_, shownProbe->prev, n_, STATE_TO_ERASE);
          o_ = shownProbe;
          return true;
        }
      }
    }
    // Nothing matches any more: the old rest goes and the new rest comes.
    DisplayNode* o = o_;
    moveRest(m_.pending, n_, m_.pendingEnd, o, STATE_TO_DRAW);
    moveRest(m_.shown, o, m_.shownEnd, runEndOr(m_.pendingEnd), STATE_TO_ERASE);
    return false;
  }

  Merge& m_;
  DisplayNode* o_ = nullptr;
  DisplayNode* n_ = nullptr;
};

// The pending nodes after the displayed ones.
void appendPending(Merge& m) {
  DisplayNode* first = m.pending.first();
  if (first != m.pendingEnd)
    moveBefore(m.pending, first, m.pendingEnd->prev, m.shownEnd, STATE_TO_DRAW);
}

// No place in the old picture for the new nodes: they go before its run end
// marker, without a run end marker of their own.
void insertBeforeRunEnd(Merge& m) {
  DisplayNode* first = m.pending.first();
  DisplayNode* last = m.pendingEnd->prev;
  if (last != m.pendingEnd && last->kind() == KIND_RUN_END) last = last->prev;
  if (first != m.pendingEnd && last != m.pendingEnd)
    moveBefore(m.pending, first, last, m.shownEnd->prev, STATE_TO_DRAW);
}

// A picture whose run stopped at an error has no run end marker; the new
// run's end marker goes over, so that the next run is merged against it.
void takeMissingRunEnd(Merge& m) {
  DisplayNode* shownLast = m.shownEnd->prev;
  DisplayNode* pendingLast = m.pendingEnd->prev;
  if (shownLast != m.shownEnd && shownLast->kind() == KIND_RUN_END) return;
  if (pendingLast == m.pendingEnd || pendingLast->kind() != KIND_RUN_END) return;
  moveBefore(m.pending, pendingLast, pendingLast, m.shownEnd, STATE_TO_DRAW);
}

}  // namespace

void mergeRun() {
  Merge m{displayedList, pendingList};
  m.shownEnd = appendSentinel(displayedList);
  m.pendingEnd = m.shownEnd ? appendSentinel(pendingList) : nullptr;
  if (!m.pendingEnd) {
    // No memory for the sentinels: the new run is simply added.
    if (m.shownEnd) freeNode(displayedList, m.shownEnd);
    spliceLists(displayedList, pendingList);
    return;
  }
  DisplayNode* resume = resumeNode;
  resumeNode = nullptr;  // consumed: a stale node must never be reused
  DisplayNode* n = pendingList.first();
  DisplayNode* shownLast = m.shownEnd->prev;
  bool shownEnds = shownLast != m.shownEnd && shownLast->kind() == KIND_RUN_END;
  if (n->kind() == KIND_RUN_START) {
    // A new run is merged from the start, also into a picture whose run
    // stopped at an error (it has no run end marker).
    MergeLoop(m).run(displayedList.first(), n);
  } else if (resume) {
    MergeLoop(m).run(resume, n);
  } else if (!shownEnds) {
    // A later page of a run whose earlier pages are all there is.
    appendPending(m);
  } else if (DisplayNode* o = firstWithLine(displayedList, m.shownEnd, n)) {
    MergeLoop(m).run(o, n);
  } else {
    insertBeforeRunEnd(m);
  }
  takeMissingRunEnd(m);
  freeNode(displayedList, m.shownEnd);
  freeNode(pendingList, m.pendingEnd);
}

}  // namespace kurvo
