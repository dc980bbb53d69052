/*
 * Builds, joins, copies, cuts and frees circular lists of nodes, held by a handle to the newest
 * node, whose next is the first in drawing order. An operation that changes which node is newest
 * must move the handle too, or drawing would start at the wrong place. Items are freed together
 * with their nodes.
 */
#include "graphics/display_list.h"

#include <new>

#include "graphics/items.h"
#include "graphics/state.h"

namespace kurvo {

namespace {

DisplayNode* newNode(DisplayItem* item, const NodeFields& f) {
  // The braces zero what is not set below, such as `closed`.
  auto* n = new (std::nothrow) DisplayNode{};
  if (!n) return nullptr;
  n->item = item;
  n->line = f.line;
  n->callLine = f.callLine;
  n->ordinal = f.ordinal;
  n->joined = f.joined;
  n->fill = f.fill;
  // KIND_AXES (4) gives 0x42: the kind in the high nibble, the state in the low one.
  n->stateByte = uint8_t(f.kind << 4 | STATE_TO_DRAW);
  return n;
}

// Links the lone node `n` right after `at`.
void linkAfter(DisplayNode* at, DisplayNode* n) {
  n->prev = at;
  n->next = at->next;
  // Comes before at->next changes, as the old neighbour is reached through it.
  at->next->prev = n;
  at->next = n;
}

}  // namespace

DisplayNode* appendNode(DisplayList& list, DisplayItem* item, const NodeFields& fields) {
  DisplayNode* n = newNode(item, fields);
  if (!n) return nullptr;
  if (list.newest) {
    linkAfter(list.newest, n);
  } else {
    // A lone node is its own neighbour, so linkAfter needs no null checks.
    n->prev = n->next = n;
  }
  list.newest = n;
  return n;
}

DisplayNode* insertAfter(DisplayList& list, DisplayNode* node, DisplayItem* item,
                         const NodeFields& fields) {
  DisplayNode* n = newNode(item, fields);
  if (!n) return nullptr;
  linkAfter(node, n);
  // After the newest it becomes the newest: drawing order stays as linked.
  if (node == list.newest) list.newest = n;
  return n;
}

void freeItem(DisplayItem* item) {
  if (!item) return;
  // Most items of a long picture are segments, which own nothing.
  if (item->itemClass() == ItemClass::Line) {
    delete static_cast<LineItem*>(item);
    return;
  }
  item->destroy();
  if (item->axesPart()) forgetAxes(item);
  delete item;
}

void freeDisplayList(DisplayList& list) {
  DisplayNode* n = list.first();
  list.newest = nullptr;
  if (!n) return;
  n->prev->next = nullptr;  // open the circle
  // Slots freed in the loop are handed back together when the batch ends.
  ItemReleaseBatch batch;
  while (n) {
    DisplayNode* next = n->next;
    freeItem(n->item);
    delete n;
    n = next;
  }
}

void spliceLists(DisplayList& a, DisplayList& b) {
  if (b.empty()) return;
  if (a.empty()) {
    a.newest = b.newest;
    b.newest = nullptr;
    return;
  }
  // Both first nodes are saved before the links change. With a = 1 2 and b = 3 4, node 2 then
  // leads to 3 and 4 back to 1.
  DisplayNode* aFirst = a.newest->next;
  DisplayNode* bFirst = b.newest->next;
  a.newest->next = bFirst;
  bFirst->prev = a.newest;
  b.newest->next = aFirst;
  aFirst->prev = b.newest;
  a.newest = b.newest;
  b.newest = nullptr;
}

bool copyDisplayList(const DisplayList& list, DisplayList& copy) {
  copy = DisplayList{};
  for (DisplayNode* n = list.first(); n; n = list.after(n)) {
    DisplayItem* item = n->item->clone();
    NodeFields f{n->line, n->callLine, n->ordinal, n->joined != 0, n->fill != 0, KIND_ITEM};
    DisplayNode* c = item ? appendNode(copy, item, f) : nullptr;
    if (!c) {
      // Covers both failures: a null clone, and a clone whose node could not be made and which no
      // list owns yet.
      freeItem(item);
      freeDisplayList(copy);
      return false;
    }
    // NodeFields does not carry this flag, so it is copied apart.
    c->closed = n->closed;
  }
  return true;
}

void unlinkRange(DisplayList& list, DisplayNode* first, DisplayNode* last) {
  DisplayNode* before = first->prev;
  DisplayNode* after = last->next;
  bool holdsNewest = false;
  // The newest may lie anywhere in the range, so the range is walked once to its end.
  for (DisplayNode* n = first;; n = n->next) {
    if (n == list.newest) holdsNewest = true;
    if (n == last) break;
  }
  if (after == first) {  // the whole list
    list.newest = nullptr;
  } else {
    before->next = after;
    after->prev = before;
    if (holdsNewest) list.newest = before;
  }
  // The cut range becomes a circle of its own, with no links left into the list.
  first->prev = last;
  last->next = first;
}

void linkBefore(DisplayNode* position, DisplayNode* first, DisplayNode* last) {
  // If `position` is the first node, this is the newest, and the chain then comes first in drawing
  // order.
  DisplayNode* before = position->prev;
  before->next = first;
  first->prev = before;
  last->next = position;
  position->prev = last;
}

void freeNode(DisplayList& list, DisplayNode* node) {
  unlinkRange(list, node, node);
  freeItem(node->item);
  delete node;
}

}  // namespace kurvo
