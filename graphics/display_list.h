// Display lists: circular doubly linked lists of nodes, each owning one
// display item.  The same list serves the current path, the clip path, the
// pending list of a run and the displayed picture.
#pragma once

#include <cstdint>

#include "graphics/item_blocks.h"

namespace kurvo {

class DisplayItem;

enum NodeState : uint8_t { STATE_DRAWN = 1, STATE_TO_DRAW = 2, STATE_TO_ERASE = 3 };

enum NodeKind : uint8_t {
  KIND_ITEM = 0,
  KIND_AXES = 4,
  KIND_RUN_START = 7,
  KIND_RUN_END = 8,
  KIND_SENTINEL = 9,
};

struct DisplayNode : BlockAllocated {
  DisplayItem* item;
  DisplayNode* prev;
  DisplayNode* next;
  int32_t line;       // source line being executed when the item was appended
  int32_t callLine;   // line of the innermost call in progress (main's line in main)
  uint32_t ordinal;   // the line's item count when appended
  uint8_t closed;     // belongs to a closed subpath
  uint8_t joined;     // continues the previous segment of its subpath
  uint8_t fill;       // part of a filled area
  uint8_t stateByte;  // low nibble NodeState, high nibble NodeKind

  NodeState state() const { return NodeState(stateByte & 0x0f); }
  NodeKind kind() const { return NodeKind(stateByte >> 4); }
  void setState(NodeState s) { stateByte = uint8_t((stateByte & 0xf0) | s); }
};

// A handle to the newest node; its `next` is the first in drawing order.
struct DisplayList {
  DisplayNode* newest = nullptr;

  bool empty() const { return newest == nullptr; }
  DisplayNode* first() const { return newest ? newest->next : nullptr; }
  // The node after `n` in drawing order, or null after the newest.
  DisplayNode* after(const DisplayNode* n) const { return n == newest ? nullptr : n->next; }
};

// Where a node comes from.
struct NodeFields {
  int32_t line = 0;
  int32_t callLine = 0;
  uint32_t ordinal = 0;
  bool joined = false;
  bool fill = false;
  NodeKind kind = KIND_ITEM;
};

// Links a new node (state 2) holding `item` after the newest and makes it
// the handle; null when memory runs out (the item is then still the
// caller's).
DisplayNode* appendNode(DisplayList& list, DisplayItem* item, const NodeFields& fields);
// The same, linked right after `node` of `list`; the handle stays unless
// `node` is the newest, which the new node then follows as the newest.
DisplayNode* insertAfter(DisplayList& list, DisplayNode* node, DisplayItem* item,
                         const NodeFields& fields);

// Releases an item: its destroy operation, the references to it that the
// engine keeps (current and read-out axes), then the item itself.
void freeItem(DisplayItem* item);
// Frees every node and its item; the list is empty afterwards.
void freeDisplayList(DisplayList& list);
// Appends all nodes of `b` after those of `a`; `a` takes b's newest as its
// handle and `b` is empty afterwards.
void spliceLists(DisplayList& a, DisplayList& b);
// A new list with a clone of every item and the node fields (kind 0, state 2);
// false (and an empty `copy`) when memory runs out.
bool copyDisplayList(const DisplayList& list, DisplayList& copy);

// Unlinks the nodes first..last (in drawing order) from `list`, which they
// must all belong to; the handle moves back when the newest goes.
void unlinkRange(DisplayList& list, DisplayNode* first, DisplayNode* last);
// Links the unlinked chain first..last right before `position` of `list`
// (which must not be empty); the handle stays.
void linkBefore(DisplayNode* position, DisplayNode* first, DisplayNode* last);
// Unlinks one node and frees it with its item.
void freeNode(DisplayList& list, DisplayNode* node);

}  // namespace kurvo
