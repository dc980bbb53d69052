#include "script/values.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include "script/errors.h"
#include "script/interpreter.h"
#include "script/lexer.h"

namespace kurvo {

VariableState variables;

namespace {

// Pointer identities: blocks get addresses in a made-up address space, so
// that pointer values print, compare and subtract like addresses without
// revealing real ones.
uint32_t nextIdentity = 0x10000;

// Bytes an element takes in a block: a pointer element is a descriptor slot.
size_t storageStride(TypeCode type) {
  if (type == TYPE_POINTER) return sizeof(ValueDescriptor*);
  int16_t size = elementSize(type);
  return size > 0 ? static_cast<size_t>(size) : 1;
}

// Storage of `bytes` zero bytes (at least one).  A small block is cleared
// here: calloc would take the allocator's slower path for it.
void* zeroedStorage(size_t bytes) {
  constexpr size_t kSmallBlock = 1024;
  void* data;
  if (bytes <= kSmallBlock) {
    data = std::malloc(bytes ? bytes : 1);
    if (data) std::memset(data, 0, bytes);
  } else {
    data = std::calloc(bytes, 1);
  }
  if (!data) raiseError(ERR_OUT_OF_MEMORY);
  return data;
}

}  // namespace

uint32_t takeIdentity(uint32_t bytes) {
  uint32_t id = nextIdentity;
  nextIdentity += (bytes + 15u) & ~15u;
  if (nextIdentity < 0x10000) nextIdentity = 0x10000;  // wrapped
  return id;
}

// ---------------------------------------------------------------------------
// Tables

template <class Record>
void SymbolTree<Record>::insert(int32_t key, Record* record) {
  Node** link = &root_;
  while (*link) {
    int32_t d = difference(key, (*link)->key);
    if (d == 0) raiseError(ERR_REDEFINED);
    link = d < 0 ? &(*link)->left : &(*link)->right;
  }
  Node* n = new (std::nothrow) Node{key, record, nullptr, nullptr};
  if (!n) raiseError(ERR_OUT_OF_MEMORY);
  *link = n;
}

template <class Record>
void SymbolTree<Record>::clear() {
  // Iterative, so that a degenerate tree cannot exhaust the stack.
  std::vector<Node*> pending;
  if (root_) pending.push_back(root_);
  while (!pending.empty()) {
    Node* n = pending.back();
    pending.pop_back();
    if (n->left) pending.push_back(n->left);
    if (n->right) pending.push_back(n->right);
    delete n;
  }
  root_ = nullptr;
}

template class SymbolTree<ValueDescriptor>;
template class SymbolTree<FunctionRecord>;
template class SymbolTree<BuiltinRecord>;

// ---------------------------------------------------------------------------
// Lists

void EntryList::addChunk() {
  try {
    chunks_.push_back(std::make_unique<Entry[]>(kChunkSize));
  } catch (const std::bad_alloc&) {
    raiseError(ERR_OUT_OF_MEMORY);
  }
}

void EntryList::releaseAbove(size_t top) {
  for (size_t i = top; i < top_; ++i) {
    Entry& e = at(i);
    ValueDescriptor& d = e.value;
    if (e.ownsBlock) {
      // Unless `free` released it already.
      if (blockData(&d)) variables.allocations.releaseBlock(d.block);
      e.ownsBlock = false;
    } else if (d.type == TYPE_POINTER && d.ownCell && d.cell.target &&
               d.cell.target->kept == KEPT_BY_ONE) {
      // The pointer local's own copy: nothing else holds it.
      variables.allocations.recycleDescriptor(d.cell.target);
    }
  }
}

void TemporaryList::addChunk() {
  try {
    chunks_.push_back(std::make_unique<ValueDescriptor[]>(kChunkSize));
  } catch (const std::bad_alloc&) {
    raiseError(ERR_OUT_OF_MEMORY);
  }
}

ValueDescriptor* EntryList::pushOwner(const ValueDescriptor& d) {
  Entry& e = push(0, d);
  e.value.temporary = false;
  e.value.kept = KEPT_BY_MANY;
  if (!e.value.identity) e.value.identity = takeIdentity(16);
  e.ownsBlock = d.block != nullptr;
  return &e.value;
}

void Allocations::releaseBlock(Block* b) {
  // A block the run did not allocate (a data set's table that readdata
  // shared into an array) is not the run's to release.
  if (!b->freeable) return;
  std::free(b->data);
  b->data = nullptr;
  ++b->generation;
  try {
    releasedBlocks_.push_back(b);
  } catch (const std::bad_alloc&) {
    // Not given back: the header stays unused until the run ends.
  }
}

// The header released last, when its identities hold `bytes`: a block
// allocated again in its place has its address, as in C.
Block* Allocations::reusedBlock(uint32_t bytes) {
  if (releasedBlocks_.empty() || releasedBlocks_.back()->span < bytes) return nullptr;
  Block* b = releasedBlocks_.back();
  releasedBlocks_.pop_back();
  return b;
}

Block* Allocations::newBlock(TypeCode type, int32_t count) {
  if (count < 0) raiseError(ERR_INDEX_RANGE);
  size_t bytes = static_cast<size_t>(count) * storageStride(type);
  void* data = zeroedStorage(bytes);
  uint32_t identityBytes = static_cast<uint32_t>(bytes);
  if (Block* b = reusedBlock(identityBytes)) {
    b->data = data;
    b->count = count;
    b->type = type;
    return b;
  }
  try {
    uint32_t span = (identityBytes + 15u) & ~15u;
    blocks_.push_back(Block{data, count, type, takeIdentity(identityBytes), 0, span, freeable_});
  } catch (const std::bad_alloc&) {
    std::free(data);
    raiseError(ERR_OUT_OF_MEMORY);
  }
  return &blocks_.back();
}

ValueDescriptor* Allocations::newDescriptor(const ValueDescriptor& d) {
  ValueDescriptor* nd;
  if (!recycled_.empty()) {
    nd = recycled_.back();
    recycled_.pop_back();
  } else {
    try {
      descriptors_.push_back(d);
    } catch (const std::bad_alloc&) {
      raiseError(ERR_OUT_OF_MEMORY);
    }
    nd = &descriptors_.back();
  }
  copyDescriptor(nd, d, KEPT_BY_MANY);
  return nd;
}

void Allocations::recycleDescriptor(ValueDescriptor* d) {
  d->kept = KEPT_BY_MANY;
  try {
    recycled_.push_back(d);
  } catch (const std::bad_alloc&) {
    // Not recycled: it stays unused until the run ends.
  }
}

bool Allocations::freeBlockOf(const ValueDescriptor* target) {
  if (!target || target->ownCell || !blockData(target)) return false;
  Block* b = target->block;
  if (!b->freeable) return false;
  releaseBlock(b);
  return true;
}

void Allocations::releaseAll() {
  for (Block& b : blocks_) std::free(b.data);
  blocks_.clear();
  releasedBlocks_.clear();
  descriptors_.clear();
  recycled_.clear();
}

// ---------------------------------------------------------------------------
// Variables

ValueDescriptor* findVariable(int kind, int32_t hash) {
  if (kind == TK_LOCAL) return findLocal(hash);
  return variables.globals.find(hash);
}

void* elementAddress(const ValueDescriptor* d, int32_t index, bool forWrite) {
  if (d->ownCell) {
    if (index != 0 || d->offset != 0) raiseError(ERR_INDEX_RANGE);
    return const_cast<void*>(static_cast<const void*>(&d->cell));
  }
  void* data = blockData(d);
  if (!data) {
    if (forWrite) raiseError(ERR_NULL_POINTER);
    return nullptr;
  }
  const Block* b = d->block;
  int64_t element = int64_t(d->offset) + index;
  if (element < 0 || element >= b->count) raiseError(ERR_INDEX_RANGE);
  return static_cast<char*>(data) + element * int64_t(storageStride(b->type));
}

TypeCode loadAnyElement(ValueCell& cell, const ValueDescriptor* d, int32_t index) {
  cell = ValueCell{};
  void* p = elementAddress(d, index, false);
  if (!p) {
    // No storage: a pointer reads as pointing nowhere, anything else as 0.
    if (d->type == TYPE_POINTER) cell.carriedSize = d->size;
    return d->type;
  }
  switch (d->type) {
    case TYPE_CHAR:
      std::memcpy(&cell.c, p, 1);
      break;
    case TYPE_INT:
      std::memcpy(&cell.i, p, 4);
      break;
    case TYPE_FLOAT:
      std::memcpy(&cell.f, p, 4);
      break;
    case TYPE_DOUBLE:
      std::memcpy(&cell.d, p, 8);
      break;
    case TYPE_POINTER:
      std::memcpy(&cell.target, p, sizeof cell.target);
      cell.carriedSize = d->size;
      break;
    default:
      break;
  }
  return d->type;
}

TypeCode readVariable(int32_t hash, int kind, ValueCell& cell) {
  ValueDescriptor* d = findVariable(kind, hash);
  if (!d) raiseError(ERR_NOT_VARIABLE);
  variables.lastVariable = d;
  variables.lastIndex = 0;
  return loadElement(cell, d, 0);
}

namespace {

int32_t realToInt(double v) {
  if (std::isnan(v) || v <= -2147483649.0 || v >= 2147483648.0) raiseError(ERR_OUT_OF_RANGE);
  return static_cast<int32_t>(v);
}

}  // namespace

TypeCode convertOtherType(TypeCode from, TypeCode to, ValueCell& cell) {
  switch (from) {
    case TYPE_CHAR:
      switch (to) {
        case TYPE_INT:
          cell.i = cell.c;
          return TYPE_INT;
        case TYPE_FLOAT:
          cell.f = static_cast<float>(cell.c);
          return TYPE_FLOAT;
        case TYPE_DOUBLE:
          cell.d = cell.c;
          return TYPE_DOUBLE;
        case TYPE_POINTER:
          cell.i = cell.c;
          return TYPE_INT;  // stays a value
        default:
          break;
      }
      break;
    case TYPE_INT:
      switch (to) {
        case TYPE_CHAR:
          cell.c = static_cast<int8_t>(cell.i & 0xFF);
          return TYPE_CHAR;
        case TYPE_FLOAT:
          cell.f = static_cast<float>(cell.i);
          return TYPE_FLOAT;
        case TYPE_DOUBLE:
          cell.d = cell.i;
          return TYPE_DOUBLE;
        case TYPE_POINTER:
          return TYPE_INT;  // an integer never becomes a pointer
        default:
          break;
      }
      break;
    case TYPE_FLOAT:
    case TYPE_DOUBLE: {
      double v = from == TYPE_FLOAT ? double(cell.f) : cell.d;
      switch (to) {
        case TYPE_CHAR:
          cell.c = static_cast<int8_t>(realToInt(v) & 0xFF);
          return TYPE_CHAR;
        case TYPE_INT:
          cell.i = realToInt(v);
          return TYPE_INT;
        case TYPE_FLOAT:
          cell.f = static_cast<float>(v);
          return TYPE_FLOAT;
        case TYPE_DOUBLE:
          cell.d = v;
          return TYPE_DOUBLE;
        case TYPE_POINTER:
          raiseError(ERR_ILLEGAL_CAST);
        default:
          break;
      }
      break;
    }
    case TYPE_POINTER:
      if (to == TYPE_INT) {
        cell.i = static_cast<int32_t>(pointerIdentity(cell.target));
        return TYPE_INT;
      }
      raiseError(ERR_ILLEGAL_CAST);
    default:
      break;
  }
  raiseError(ERR_TYPE_MISMATCH);
}

uint32_t pointerIdentity(const ValueDescriptor* target) {
  if (!target) return 0;
  if (target->block)
    return target->block->base +
           static_cast<uint32_t>(target->offset) * static_cast<uint32_t>(target->size);
  if (!target->identity) target->identity = takeIdentity(16);
  return target->identity;
}

namespace {

ValueDescriptor* keptCopy(const ValueDescriptor* temporary, KeptBy kept) {
  ValueDescriptor* copy = variables.allocations.newDescriptor(*temporary);
  copy->kept = kept;
  return copy;
}

}  // namespace

ValueDescriptor* keepPointer(ValueDescriptor* target) {
  if (!target) return target;
  // Another slot's own copy is copied, not shared: each pointer moves alone
  // and gives its copy back when it is given another value or goes.
  if (target->temporary || target->kept == KEPT_BY_ONE) return keptCopy(target, KEPT_BY_ONE);
  // A returned copy becomes the slot's own; any other is held once more.
  target->kept = target->kept == KEPT_BY_RETURN ? KEPT_BY_ONE : KEPT_BY_MANY;
  return target;
}

ValueDescriptor* keepReturnedPointer(ValueDescriptor* target) {
  if (!target) return target;
  if (target->temporary) return keptCopy(target, KEPT_BY_RETURN);
  // The slot it came from may go with the function: it is no slot's own.
  if (target->kept != KEPT_BY_RETURN) target->kept = KEPT_BY_MANY;
  return target;
}

namespace {

// The store into a pointer descriptor: it points elsewhere.
void storePointerElement(ValueDescriptor* d, ValueCell cell, TypeCode cellType, int32_t index) {
  if (cellType != TYPE_POINTER) {
    // An integer never becomes a pointer; only a null pointer is accepted.
    if (cell.i != 0) raiseError(ERR_TYPE_MISMATCH);
    cell.target = nullptr;
  }
  storePointerSlot(elementAddress(d, index, true), cell.target);
}

}  // namespace

ValueDescriptor* ownTargetToMove(ValueDescriptor* d, int32_t index, ValueDescriptor* target) {
  // A pointer to a variable cannot move, and a copy would not share its cell.
  if (!target || target->ownCell || target->kept == KEPT_BY_ONE || d->type != TYPE_POINTER)
    return target;
  void* slot = elementAddress(d, index, true);
  ValueDescriptor* current;
  std::memcpy(&current, slot, sizeof current);
  if (current != target) return target;
  ValueDescriptor* own = keptCopy(target, KEPT_BY_ONE);
  std::memcpy(slot, &own, sizeof own);
  return own;
}

void storePointerSlot(void* slot, ValueDescriptor* value) {
  // The slot's own copy takes the value of a temporary: a loop of such
  // stores needs no new storage.
  if (value && value->temporary && keepInOwnCopy(slot, *value)) return;
  ValueDescriptor* current;
  std::memcpy(&current, slot, sizeof current);
  if (value == current) return;  // held by this slot already
  // So does another slot's own copy.
  if (value && value->kept == KEPT_BY_ONE && keepInOwnCopy(slot, *value)) return;
  ValueDescriptor* target = keepPointer(value);
  // The slot's own copy that it no longer holds is no one's.
  if (current && current != target && current->kept == KEPT_BY_ONE)
    variables.allocations.recycleDescriptor(current);
  std::memcpy(slot, &target, sizeof target);
}

void storeAnyElement(ValueDescriptor* d, ValueCell cell, TypeCode cellType, int32_t index) {
  if (index < 0 || index >= d->count) raiseError(ERR_INDEX_RANGE);
  if (d->type == TYPE_POINTER) {
    storePointerElement(d, cell, cellType, index);
    return;
  }
  convertValue(cellType, d->type, cell);
  void* p = elementAddress(d, index, true);
  switch (d->type) {
    case TYPE_CHAR:
      std::memcpy(p, &cell.c, 1);
      break;
    case TYPE_INT:
      std::memcpy(p, &cell.i, 4);
      break;
    case TYPE_FLOAT:
      std::memcpy(p, &cell.f, 4);
      break;
    case TYPE_DOUBLE:
      std::memcpy(p, &cell.d, 8);
      break;
    default:
      break;
  }
}

void storeVariable(int kind, int32_t hash, ValueCell cell, TypeCode cellType, int levels,
                   int32_t index) {
  ValueDescriptor* d = findVariable(kind, hash);
  if (!d) raiseError(ERR_NOT_VARIABLE);
  if (index < 0) {
    for (int l = 0; l < levels; ++l) {
      if (d->type != TYPE_POINTER) raiseError(ERR_SYNTAX);
      ValueCell next;
      loadElement(next, d, 0);
      if (!next.target) raiseError(ERR_NULL_POINTER);
      d = next.target;
    }
    storeElement(d, cell, cellType, 0);
    return;
  }
  if (d->type != TYPE_POINTER) raiseError(ERR_SYNTAX);
  ValueCell target;
  loadElement(target, d, 0);
  if (!target.target) raiseError(ERR_NULL_POINTER);
  storeElement(target.target, cell, cellType, index);
}

void resetRunLists() {
  variables.locals.clear();
  variables.allocations.releaseAll();
  variables.temporaries.clear();
  variables.currentFunction = nullptr;
  variables.locals.touch();
  variables.lastVariable = nullptr;
  variables.lastIndex = 0;
}

VariableState::~VariableState() { releaseVariables(); }

void releaseFunctions() {
  variables.functions.forEach([](int32_t, FunctionRecord* f) { delete f; });
  variables.functions.clear();
}

void releaseVariables() {
  resetRunLists();
  variables.globals.forEach([](int32_t, ValueDescriptor* d) { delete d; });
  variables.globals.clear();
  releaseFunctions();
  variables.strings.releaseAll();
  variables.stringsEmpty = true;
}

}  // namespace kurvo
