// Script values: the five types, the descriptor behind every variable, array,
// string and pointer target, the value cell of an expression, the symbol
// tables and the lists that hold locals and run-time allocations.
//
// A pointer is a handle, never a machine address: a pointer slot holds the
// target descriptor, and a descriptor reaches its elements through a storage
// block and an element offset that is kept apart from the block, so every
// element access is checked against the block it belongs to.
#pragma once

#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <vector>

#include "script/errors.h"
#include "text/linelist.h"

namespace kurvo {

enum TypeCode : int32_t {
  TYPE_NONE = 0,
  TYPE_CHAR = 1,
  TYPE_INT = 2,
  TYPE_FLOAT = 3,
  TYPE_DOUBLE = 4,
  TYPE_POINTER = 5,
};

// Size of an element of each type as scripts see it (a pointer counts 20).
inline int16_t elementSize(TypeCode type) {
  switch (type) {
    case TYPE_CHAR:
      return 1;
    case TYPE_INT:
      return 4;
    case TYPE_FLOAT:
      return 4;
    case TYPE_DOUBLE:
      return 8;
    case TYPE_POINTER:
      return 20;
    default:
      return 0;
  }
}
inline bool isArithmetic(TypeCode t) { return t >= TYPE_CHAR && t <= TYPE_DOUBLE; }
inline bool isIntegral(TypeCode t) { return t == TYPE_CHAR || t == TYPE_INT; }

struct ValueDescriptor;

// Storage for the elements of one allocation.  Headers stay valid for the
// whole run, so a stale pointer finds a freed block instead of freed memory.
// A header whose storage was released serves a later allocation under a new
// generation: a descriptor made for an earlier one finds it freed.
struct Block {
  void* data;           // null once freed
  int32_t count;        // elements
  TypeCode type;        // element type (pointer elements are descriptor slots)
  uint32_t base;        // the block's stable identity for pointer values
  uint32_t generation;  // counts the allocations the header has served
  uint32_t span;        // bytes of identities reserved from `base`
  bool freeable;        // run-time storage, which `free` may release
};

struct ValueDescriptor {
  int32_t name;  // hash; 0 for anonymous descriptors
  TypeCode type;
  int32_t count;
  int16_t size;
  int16_t columns;
  // Where the elements live: a block (arrays, strings, malloc) or the
  // descriptor's own cell (scalars and pointer variables); null block and
  // ownCell false means no storage.
  Block* block;
  int32_t offset;  // element offset of element 0 within the block
  bool ownCell;
  bool temporary;  // a copy made by pointer arithmetic, valid for one statement
  uint8_t kept;    // for a kept copy of a temporary: who holds it (KeptBy)
  union {
    int8_t c;
    int32_t i;
    float f;
    double d;
    ValueDescriptor* target;
  } cell;
  // Stable identity of a descriptor without a block (a variable in its own
  // cell), given when a pointer to it is first compared, printed or
  // converted; 0 until then.
  mutable uint32_t identity;
  uint32_t generation;  // the block's generation when the descriptor was made for it
};

// A descriptor reaches the elements of `b` from now on.
inline void attachBlock(ValueDescriptor& d, Block* b) {
  d.block = b;
  d.generation = b->generation;
}
// The storage of the block a descriptor reaches; null when it has none or
// the block was released since the descriptor was made for it.
inline void* blockData(const ValueDescriptor* d) {
  const Block* b = d->block;
  return b && b->generation == d->generation ? b->data : nullptr;
}

// Who holds a copy that keepPointer made of a temporary.  A copy that one
// pointer slot alone holds is that slot's own: a store of another
// temporary into the slot rewrites it in place, and it is recycled when the
// local that holds it goes.
enum KeptBy : uint8_t {
  KEPT_BY_MANY = 0,    // not a copy, or handed on: left alone
  KEPT_BY_ONE = 1,     // held by one pointer slot
  KEPT_BY_RETURN = 2,  // held by the returned value only
};

// The value of an expression.
struct ValueCell {
  union {
    int8_t c;
    int32_t i;
    float f;
    double d;
    ValueDescriptor* target;
  };
  int32_t carriedSize;  // element size carried along with a pointer
};

inline ValueCell intCell(int32_t v) {
  // The union is written whole, as one store: a cell read back soon after
  // is then read from that store, not stalled on the parts of it.
  ValueCell c;
  uint64_t bits = static_cast<uint32_t>(v);
  std::memcpy(&c, &bits, sizeof bits);
  c.carriedSize = 0;
  return c;
}
inline ValueCell doubleCell(double v) {
  ValueCell c;
  c.d = v;
  c.carriedSize = 0;
  return c;
}
// Copies a cell by its parts, which loads each from the store that made it.
inline void copyCell(ValueCell& to, const ValueCell& from) {
  std::memcpy(&to, &from, 8);
  to.carriedSize = from.carriedSize;
}

// --- Symbol tables --------------------------------------------------------

struct FunctionRecord {
  int32_t name;
  TypeCode returnType;
  LineRecord* definitionLine;
  uint32_t definitionPos;  // where the name stands on that line
  size_t frameBase;
};

struct BuiltinRecord;

// A binary search tree keyed by name hash; keys compare by the sign of their
// 32-bit difference.
template <class Record>
class SymbolTree {
 public:
  SymbolTree() = default;
  SymbolTree(const SymbolTree&) = delete;
  SymbolTree& operator=(const SymbolTree&) = delete;
  ~SymbolTree() { clear(); }

  // Raises error 31 when the key is present.
  void insert(int32_t key, Record* record);
  Record* find(int32_t key) const {
    for (Node* n = root_; n;) {
      int32_t d = difference(key, n->key);
      if (d == 0) return n->record;
      n = d < 0 ? n->left : n->right;
    }
    return nullptr;
  }
  bool empty() const { return root_ == nullptr; }
  // Frees the nodes; the records are the caller's (visit them first).
  void clear();
  template <class F>
  void forEach(F f) const {
    visit(root_, f);
  }

 private:
  struct Node {
    int32_t key;
    Record* record;
    Node* left;
    Node* right;
  };
  static int32_t difference(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
  }
  template <class F>
  static void visit(Node* n, F& f) {
    while (n) {
      visit(n->left, f);
      f(n->key, n->record);
      n = n->right;
    }
  }
  Node* root_ = nullptr;
};

// --- Entry lists -----------------------------------------------------------

struct Entry {
  int32_t name;
  bool ownsBlock;  // the block of `value` goes when the entry is popped
  ValueDescriptor value;
};

// A list of entries with stable addresses: popping keeps entries for reuse.
// The entries live in chunks that never move.
class EntryList {
 public:
  Entry& push(int32_t name, const ValueDescriptor& d) {
    Entry& e = push(name);
    e.value = d;
    return e;
  }
  // The same with the value left for the caller to set.
  Entry& push(int32_t name) {
    if (top_ == chunks_.size() * kChunkSize) addChunk();
    Entry& e = at(top_++);
    version_ = ++changes_;
    e.name = name;
    e.ownsBlock = false;
    return e;
  }
  size_t top() const { return top_; }
  Entry& at(size_t i) { return chunks_[i >> kChunkShift][i & (kChunkSize - 1)]; }
  // Pops back to `top`, releasing the storage of the popped entries.
  void popTo(size_t top) {
    if (top >= top_) return;
    releaseAbove(top);
    top_ = top;
    version_ = ++changes_;
  }
  // The list as it stands, for popping back to it.
  struct Mark {
    size_t top;
    uint64_t version;
  };
  Mark mark() const { return {top_, version_}; }
  // Pops back to a mark taken while nothing below its top was to change
  // until now (a block's start): the list is then as it was, and what was
  // found in it then is still what a search finds.
  void popTo(const Mark& m) {
    popTo(m.top);
    version_ = m.version;
  }
  // An unnamed entry holding `d`, whose block (if any) goes when it is popped.
  ValueDescriptor* pushOwner(const ValueDescriptor& d);
  void clear() { popTo(0); }
  // Changes with every push and pop and every touch, so that a name found in
  // the list may be kept while the version stays the same.
  uint64_t version() const { return version_; }
  // Tells that what a search of the list finds has changed otherwise (names
  // given to entries, another function's frame).
  void touch() { version_ = ++changes_; }
  // Gives back `version` where the list stands again as it stood with it:
  // the same entries pushed onto the list at the version it had then.
  void reuseVersion(uint64_t version) { version_ = version; }

 private:
  void addChunk();
  // Releases what the entries from `top` up own: their blocks, and the
  // copies that pointer locals alone hold.
  void releaseAbove(size_t top);

  static constexpr size_t kChunkShift = 8;
  static constexpr size_t kChunkSize = size_t(1) << kChunkShift;

  std::vector<std::unique_ptr<Entry[]>> chunks_;
  size_t top_ = 0;
  uint64_t version_ = 1;
  uint64_t changes_ = 1;  // every version given so far: a new one is always fresh
};

// Every block and anonymous descriptor made during a run; released together.
// A block released during the run (`free`, the end of the activation or
// block that declared it) gives its header back for a later block.
class Allocations {
 public:
  explicit Allocations(bool freeable) : freeable_(freeable) {}
  ~Allocations() { releaseAll(); }
  Block* newBlock(TypeCode type, int32_t count);  // zeroed; error 26 when memory runs out
  ValueDescriptor* newDescriptor(const ValueDescriptor& d);
  // Takes back a descriptor nothing refers to any more, for newDescriptor.
  void recycleDescriptor(ValueDescriptor* d);
  // Releases the storage of a run-time block; descriptors made for it find
  // it freed.
  void releaseBlock(Block* b);
  // `free` of a script pointer: releases the run-time block the target
  // reaches, when it is one and still holds storage.
  bool freeBlockOf(const ValueDescriptor* target);
  void releaseAll();
  // Descriptors made and not recycled: what the run holds of them.
  size_t descriptorsInUse() const { return descriptors_.size() - recycled_.size(); }
  // Block headers made, in use or waiting to serve again.
  size_t blockHeaders() const { return blocks_.size(); }

 private:
  Block* reusedBlock(uint32_t bytes);

  bool freeable_;
  std::deque<Block> blocks_;
  std::vector<Block*> releasedBlocks_;
  std::deque<ValueDescriptor> descriptors_;
  std::vector<ValueDescriptor*> recycled_;
};

// The copies pointer arithmetic makes, each valid while the statement (or
// the condition) that made it runs: a stack whose entries never move, and
// whose chunks stay for the next statements.
class TemporaryList {
 public:
  ValueDescriptor& push(const ValueDescriptor& d) {
    if (top_ == chunks_.size() * kChunkSize) addChunk();
    ValueDescriptor& copy = chunks_[top_ >> kChunkShift][top_ & (kChunkSize - 1)];
    ++top_;
    copy = d;
    return copy;
  }
  size_t size() const { return top_; }
  bool empty() const { return top_ == 0; }
  // Drops the copies made since the list was `top` high.
  void popTo(size_t top) {
    if (top < top_) top_ = top;
  }
  void clear() { top_ = 0; }

 private:
  void addChunk();

  static constexpr size_t kChunkShift = 6;
  static constexpr size_t kChunkSize = size_t(1) << kChunkShift;

  std::vector<std::unique_ptr<ValueDescriptor[]>> chunks_;
  size_t top_ = 0;
};

// --- Interpreter state used by variables ------------------------------------

struct VariableState {
  ~VariableState();
  SymbolTree<ValueDescriptor> globals;
  SymbolTree<FunctionRecord> functions;
  EntryList locals;
  Allocations allocations{true};  // run-time allocations, emptied every run
  Allocations strings{false};     // string constants, kept until a full reset
  TemporaryList temporaries;      // pointer-arithmetic copies
  FunctionRecord* currentFunction = nullptr;
  ValueDescriptor* lastVariable = nullptr;
  int32_t lastIndex = 0;
  int32_t stringCounter = 1;
  bool stringsEmpty = true;
};

extern VariableState variables;

// The temporaries made while one is in scope go when it ends, and only
// they: a condition in a function called from a statement leaves the
// statement's own temporaries alone.
class TemporariesScope {
 public:
  TemporariesScope() : mark_(variables.temporaries.size()) {}
  ~TemporariesScope() { variables.temporaries.popTo(mark_); }
  TemporariesScope(const TemporariesScope&) = delete;
  TemporariesScope& operator=(const TemporariesScope&) = delete;

 private:
  size_t mark_;
};

// Fresh storage helpers.
// A scalar in its own cell, holding zero; made in place where it is to be
// kept, since copying a descriptor just built stalls on its stores.
inline void makeScalar(ValueDescriptor& d, TypeCode type, int32_t name) {
  std::memset(&d, 0, sizeof d);
  d.name = name;
  d.type = type;
  d.count = 1;
  d.size = elementSize(type);
  d.columns = 1;
  d.ownCell = true;
}
inline ValueDescriptor scalarDescriptor(TypeCode type, int32_t name) {
  ValueDescriptor d;
  makeScalar(d, type, name);
  return d;
}
// The innermost local of the running function with that name.
inline ValueDescriptor* findLocal(int32_t hash) {
  if (!variables.currentFunction) return nullptr;
  size_t base = variables.currentFunction->frameBase;
  for (size_t i = variables.locals.top(); i > base; --i) {
    Entry& e = variables.locals.at(i - 1);
    if (e.name == hash) return &e.value;
  }
  return nullptr;
}
ValueDescriptor* findVariable(int kind, int32_t hash);

// The conversion between two different types.
TypeCode convertOtherType(TypeCode from, TypeCode to, ValueCell& cell);
inline TypeCode convertValue(TypeCode from, TypeCode to, ValueCell& cell) {
  if (from == to) return to;
  return convertOtherType(from, to, cell);
}

TypeCode readVariable(int32_t hash, int kind, ValueCell& cell);
void storeVariable(int kind, int32_t hash, ValueCell cell, TypeCode cellType, int levels,
                   int32_t index);

// A pointer value that outlives the statement, for the pointer slot it is
// stored in (a variable, an element, an argument): temporary copies are
// turned into run allocations when stored.
ValueDescriptor* keepPointer(ValueDescriptor* target);
// The same for the value a function returns.
ValueDescriptor* keepReturnedPointer(ValueDescriptor* target);
// The stable integer that identifies where a pointer points.
uint32_t pointerIdentity(const ValueDescriptor* target);

// --- Element access ----------------------------------------------------------
// Element access with the bounds and storage checks; null when the
// descriptor has no storage.
void* elementAddress(const ValueDescriptor* d, int32_t index, bool forWrite);

// Reads element `index` into a cell, and stores a cell converted to the
// element's type (the store used by assignment).
TypeCode loadAnyElement(ValueCell& cell, const ValueDescriptor* d, int32_t index);
void storeAnyElement(ValueDescriptor* d, ValueCell cell, TypeCode cellType, int32_t index);

// Where an element of a variable or of a block of elements of `size` bytes
// is, when it can be reached at once; null when the general access is needed
// (for its checks).
[[gnu::always_inline]] inline void* directElement(const ValueDescriptor* d, int32_t index,
                                                  int64_t size) {
  if (d->ownCell) {
    if (index != 0 || d->offset != 0) return nullptr;
    return const_cast<void*>(static_cast<const void*>(&d->cell));
  }
  const Block* b = d->block;
  if (!b || b->generation != d->generation || !b->data || b->type != d->type) return nullptr;
  int64_t element = int64_t(d->offset) + index;
  if (element < 0 || element >= b->count) return nullptr;
  return static_cast<char*>(b->data) + element * size;
}

// loadAnyElement and storeAnyElement, with ints, doubles and pointer
// variables done inline.
[[gnu::always_inline]] inline TypeCode loadElement(ValueCell& cell, const ValueDescriptor* d,
                                                   int32_t index) {
  void* p;
  switch (d->type) {
    case TYPE_INT: {
      if (!(p = directElement(d, index, 4))) break;
      int32_t v;
      std::memcpy(&v, p, 4);
      cell = intCell(v);
      return TYPE_INT;
    }
    case TYPE_CHAR: {
      if (!(p = directElement(d, index, 1))) break;
      uint8_t v;
      std::memcpy(&v, p, 1);
      cell = intCell(v);  // the char in the low byte, as a char cell holds it
      return TYPE_CHAR;
    }
    case TYPE_DOUBLE: {
      if (!(p = directElement(d, index, 8))) break;
      double v;
      std::memcpy(&v, p, 8);
      cell = doubleCell(v);
      return TYPE_DOUBLE;
    }
    case TYPE_POINTER:
      if (!d->ownCell || index != 0 || d->offset != 0) break;
      cell = ValueCell{};
      cell.target = d->cell.target;
      cell.carriedSize = d->size;
      return TYPE_POINTER;
    default:
      break;
  }
  return loadAnyElement(cell, d, index);
}

// The checks that reading element `index` makes (error 50 outside its
// storage), without reading it.
[[gnu::always_inline]] inline void checkElementRead(const ValueDescriptor* d, int32_t index) {
  if (!directElement(d, index, 0)) elementAddress(d, index, false);
}

// An int stored as storeElement stores an int cell.
[[gnu::always_inline]] inline void storeIntElement(ValueDescriptor* d, int32_t v, int32_t index) {
  void* p;
  if (d->type == TYPE_INT && index >= 0 && index < d->count && (p = directElement(d, index, 4))) {
    std::memcpy(p, &v, 4);
    return;
  }
  if (d->type == TYPE_CHAR && index >= 0 && index < d->count && (p = directElement(d, index, 1))) {
    auto c = static_cast<int8_t>(v & 0xFF);
    std::memcpy(p, &c, 1);
    return;
  }
  storeAnyElement(d, intCell(v), TYPE_INT, index);
}

// Stores a pointer value into a pointer slot found with the checks of the
// store: the slot's own copy of a temporary is rewritten in place.
void storePointerSlot(void* slot, ValueDescriptor* value);
// A new pointer identity for `bytes` of a made-up address space.
uint32_t takeIdentity(uint32_t bytes);
// `d` made a descriptor of its own at `to`.
inline void copyDescriptor(ValueDescriptor* to, const ValueDescriptor& d, KeptBy kept) {
  *to = d;
  to->temporary = false;
  to->kept = kept;
  if (!to->identity) to->identity = takeIdentity(16);
}
// Where the slot holds a copy of its own, makes it a copy of `value` and
// returns it; null otherwise.  Inline: pointer stores in loops go through it.
inline ValueDescriptor* keepInOwnCopy(void* slot, const ValueDescriptor& value) {
  ValueDescriptor* current;
  std::memcpy(&current, slot, sizeof current);
  if (!current || current->kept != KEPT_BY_ONE) return nullptr;
  copyDescriptor(current, value, KEPT_BY_ONE);
  return current;
}
// The target of the pointer at `index` of `d`, about to be moved by `++`,
// `--`, `+=` or `-=`: first made the slot's own copy where anything else may
// hold it, so that the move changes this pointer alone and never the array
// or pointer it was assigned from.  `target` is the value read from the
// slot; it is returned as it is where it is not a movable copy of a block.
ValueDescriptor* ownTargetToMove(ValueDescriptor* d, int32_t index, ValueDescriptor* target);

[[gnu::always_inline]] inline void storeElement(ValueDescriptor* d, ValueCell cell,
                                                TypeCode cellType, int32_t index) {
  if (cellType == TYPE_INT) return storeIntElement(d, cell.i, index);
  // A pointer variable in its own cell.
  if (cellType == TYPE_POINTER && d->type == TYPE_POINTER && d->ownCell && index == 0 &&
      d->offset == 0 && d->count > 0)
    return storePointerSlot(&d->cell, cell.target);
  void* p;
  if (cellType == TYPE_DOUBLE && d->type == TYPE_DOUBLE && index >= 0 && index < d->count &&
      (p = directElement(d, index, 8))) {
    std::memcpy(p, &cell.d, 8);
    return;
  }
  storeAnyElement(d, cell, cellType, index);
}

// Drops every table, list and allocation (full reset and shutdown).
void releaseVariables();
// Discards the script function table (the declaration pass fills it again).
void releaseFunctions();
// Empties the run-time lists at the start of a run.
void resetRunLists();

}  // namespace kurvo
