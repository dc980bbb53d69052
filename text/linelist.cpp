// Line lists, the file ring and the two in-memory forms of binary files.
#include "text/linelist.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <new>
#include <vector>

namespace kurvo {

namespace {

constexpr const char* kOutOfMemory = "out of dynamic memory";
constexpr size_t kLargestText = static_cast<size_t>(PTRDIFF_MAX) / 2;

// --- Record blocks ---------------------------------------------------------
//
// A text outside the slabs (below) has a state byte just before it.  A text
// from allocText has kOwnBlock there.  A record made by newRecord outside the
// slabs shares one block with its first text: the record, the state byte, the
// text.  Undo exchanges texts between records, so a record's first text may
// outlive it in another record: the shared block goes once both the record
// and that text are freed.

constexpr unsigned char kOwnBlock = 0;
constexpr unsigned char kSharedBlock = 0x80;
constexpr unsigned char kRecordLive = 0x01;
constexpr unsigned char kTextLive = 0x02;

unsigned char& stateBefore(char* text) { return reinterpret_cast<unsigned char*>(text)[-1]; }

unsigned char& stateOf(LineRecord* record) { return *reinterpret_cast<unsigned char*>(record + 1); }

char* sharedText(LineRecord* record) { return reinterpret_cast<char*>(record + 1) + 1; }

// --- Slabs ---------------------------------------------------------------
//
// While a LineSlabs lives on a thread, the records made there and their first
// texts are cut from slabs of 1 MiB: records from a slab's start, texts byte
// by byte from its end, with no state byte and no padding between them.  A
// slab is aligned to its size, so that the slab of a record or text is found
// by rounding its address down, and the 1 MiB pieces of the address space
// that are slabs are marked in a table, so that a record or text tells by its
// address alone that it lies in one.  A slab counts its records and texts,
// and one more while they are still cut from it; it is freed with the last.

constexpr size_t kSlabShift = 20;
constexpr size_t kSlabSize = size_t{1} << kSlabShift;
constexpr size_t kLargestSlabText = kSlabSize / 16;

struct Slab {
  std::atomic<size_t> blocks{1};
  char* front = nullptr;  // the next record
  char* back = nullptr;   // the start of the texts cut so far
};

constexpr size_t kSlabHeader =
    (sizeof(Slab) + alignof(LineRecord) - 1) / alignof(LineRecord) * alignof(LineRecord);

// One bit for each 1 MiB of the 47-bit address space, in pages of the table
// made as slabs first lie in them (never freed: at most 16 MiB in all).
class SlabTable {
 public:
  static constexpr size_t kBitsPerPage = size_t{1} << 15;
  static constexpr size_t kPages = (size_t{1} << (47 - kSlabShift)) / kBitsPerPage;
  struct Page {
    std::atomic<uint64_t> words[kBitsPerPage / 64] = {};
  };

  bool holds(const void* block) const {
    size_t piece = reinterpret_cast<uintptr_t>(block) >> kSlabShift;
    if (piece / kBitsPerPage >= kPages) return false;
    Page* page = pages_[piece / kBitsPerPage].load(std::memory_order_acquire);
    return page && (word(*page, piece).load(std::memory_order_acquire) >> (piece % 64)) & 1;
  }
  // False when the slab cannot be marked (beyond the table, no memory).
  bool mark(const void* slab) {
    size_t piece = reinterpret_cast<uintptr_t>(slab) >> kSlabShift;
    Page* page = piece / kBitsPerPage < kPages ? pageFor(piece / kBitsPerPage) : nullptr;
    if (!page) return false;
    word(*page, piece).fetch_or(uint64_t{1} << (piece % 64), std::memory_order_release);
    return true;
  }
  void unmark(const void* slab) {
    size_t piece = reinterpret_cast<uintptr_t>(slab) >> kSlabShift;
    Page* page = pages_[piece / kBitsPerPage].load(std::memory_order_acquire);
    word(*page, piece).fetch_and(~(uint64_t{1} << (piece % 64)), std::memory_order_release);
  }

 private:
  static std::atomic<uint64_t>& word(Page& page, size_t piece) {
    return page.words[piece % kBitsPerPage / 64];
  }
  Page* pageFor(size_t index) {
    Page* page = pages_[index].load(std::memory_order_acquire);
    if (page) return page;
    auto* fresh = new (std::nothrow) Page{};
    if (!fresh) return nullptr;
    if (pages_[index].compare_exchange_strong(page, fresh, std::memory_order_acq_rel)) return fresh;
    delete fresh;
    return page;
  }

  std::atomic<Page*> pages_[kPages] = {};
};

SlabTable slabTable;

thread_local Slab* currentSlab = nullptr;
thread_local int slabScopes = 0;

void releaseSlab(Slab* slab) {
  if (slab->blocks.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
  slabTable.unmark(slab);
  slab->~Slab();
  ::operator delete (slab, std::align_val_t{kSlabSize});
}

Slab* slabOf(void* block) {
  return reinterpret_cast<Slab*>(reinterpret_cast<uintptr_t>(block) & ~(kSlabSize - 1));
}

// A fresh slab, or null when memory runs out.
Slab* newSlab() {
  void* memory = ::operator new (kSlabSize, std::align_val_t{kSlabSize}, std::nothrow);
  if (!memory) return nullptr;
  if (!slabTable.mark(memory)) {
    ::operator delete (memory, std::align_val_t{kSlabSize});
    return nullptr;
  }
  auto* slab = new (memory) Slab{};
  slab->front = static_cast<char*>(memory) + kSlabHeader;
  slab->back = static_cast<char*>(memory) + kSlabSize;
  return slab;
}

// A record with room for `length` characters and the NUL from the current
// slab (a new one when it is full), or null for a long line, when the
// thread has no slabs or when memory runs out.
LineRecord* slabRecord(size_t length) {
  if (slabScopes == 0 || length > kLargestSlabText) return nullptr;
  size_t size = sizeof(LineRecord) + length + 1;
  if (!currentSlab || static_cast<size_t>(currentSlab->back - currentSlab->front) < size) {
    Slab* slab = newSlab();
    if (!slab) return nullptr;
    if (currentSlab) releaseSlab(currentSlab);
    currentSlab = slab;
  }
  auto* record = new (currentSlab->front) LineRecord{};
  currentSlab->front += sizeof(LineRecord);
  currentSlab->back -= length + 1;
  record->text = currentSlab->back;
  currentSlab->blocks.fetch_add(2, std::memory_order_relaxed);
  return record;
}

// A record in a block of its own with its first text after it, or null.
LineRecord* blockRecord(size_t length) {
  if (length > kLargestText) return nullptr;
  void* block = ::operator new(sizeof(LineRecord) + 1 + length + 1, std::nothrow);
  if (!block) return nullptr;
  auto* record = new (block) LineRecord{};
  stateOf(record) = kSharedBlock | kRecordLive | kTextLive;
  record->text = sharedText(record);
  return record;
}

void freeSharedBlock(unsigned char& state) {
  ::operator delete(reinterpret_cast<char*>(&state) - sizeof(LineRecord));
}

// A record with a copy of `text`, or null (and the message) when memory runs out.
LineRecord* newRecord(const char* text, Message& message) {
  size_t length = text ? std::strlen(text) : 0;
  LineRecord* record = slabRecord(length);
  if (!record) record = blockRecord(length);
  if (!record) {
    setMessage(message, kOutOfMemory);
    return nullptr;
  }
  if (length) std::memcpy(record->text, text, length);
  record->text[length] = '\0';
  return record;
}

// The end of a walk: `last` itself or the list's last record.
bool endsWalk(const LineRecord* record, const LineRecord* last) {
  return record == last || !record->next;
}

// A list built by appending copies; freed again unless taken.
class ListBuilder {
 public:
  ~ListBuilder() { freeLines(head_); }
  ListBuilder() = default;
  ListBuilder(const ListBuilder&) = delete;
  ListBuilder& operator=(const ListBuilder&) = delete;

  LineRecord* append(const char* text, Message& message) {
    if (insertLine(tail_, head_, text, message, true) != 0) return nullptr;
    return tail_;
  }
  // A copy of `source` with its number, changes and flags, mark 0.
  LineRecord* appendCopy(const LineRecord& source, Message& message) {
    LineRecord* copy = append(source.text, message);
    if (copy) {
      copy->number = source.number;
      copy->changes = source.changes;
      copy->flags = source.flags;
    }
    return copy;
  }
  LineRecord* take() {
    LineRecord* list = head_;
    head_ = tail_ = nullptr;
    return list;
  }

 private:
  LineRecord* head_ = nullptr;
  LineRecord* tail_ = nullptr;
};

// --- Folded views --------------------------------------------------------

bool qualifiesForFold(const LineRecord& record, int mode) {
  if (mode == 1) return record.changes != 0;
  return record.text[0] != '\0' && record.text[0] != ' ';
}

bool appendFolded(ListBuilder& view, const LineRecord& source, Message& message) {
  LineRecord* copy = view.appendCopy(source, message);
  if (copy) copy->flags |= LINE_FOLDED | OPEN_READ_ONLY;
  return copy != nullptr;
}

// Modes 0 and 1: every qualifying record, then the one the walk stops at.
bool foldByTest(ListBuilder& view, LineRecord* first, LineRecord* last, int mode,
                Message& message) {
  for (LineRecord* at = first;; at = at->next) {
    while (!endsWalk(at, last) && !qualifiesForFold(*at, mode)) at = at->next;
    if (!appendFolded(view, *at, message)) return false;
    if (endsWalk(at, last)) return true;
  }
}

// The record holding the next match from `from` on, or the record the walk
// stops at when the match lies beyond it or there is none.
LineRecord* nextMatch(LineRecord* from, LineRecord* last, const FoldSearch& search) {
  LineRecord* match = search ? search(from) : nullptr;
  LineRecord* at = from;
  while (at != match && !endsWalk(at, last)) at = at->next;
  return at;
}

// Mode 2: the records holding a match, each search starting after the last match.
bool foldBySearch(ListBuilder& view, LineRecord* first, LineRecord* last, const FoldSearch& search,
                  Message& message) {
  LineRecord* at = first;
  while (!endsWalk(at, last)) {
    at = nextMatch(at->next, last, search);
    if (!appendFolded(view, *at, message)) return false;
  }
  if (at == first) return appendFolded(view, *at, message);
  return true;
}

// --- Binary forms ----------------------------------------------------------

constexpr char kHexDigits[] = "0123456789ABCDEF";

// "1"-"9" and "A"-"F"; every other character counts as 0.
unsigned hexValue(char c) {
  if (c >= '1' && c <= '9') return static_cast<unsigned>(c - '0');
  if (c >= 'A' && c <= 'F') return static_cast<unsigned>(c - 'A' + 10);
  return 0;
}

bool isWhiteSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

size_t lengthWithoutWhiteSpace(const char* text) {
  size_t length = std::strlen(text);
  while (length > 0 && isWhiteSpace(text[length - 1])) --length;
  return length;
}

// The bytes of `pairs` digit pairs of a hex text of `length` digits; a digit
// missing from the last pair counts as 0.
std::string hexPairsToBytes(const char* text, size_t length, size_t pairs) {
  std::string bytes(pairs, '\0');
  for (size_t i = 0; i < pairs; ++i) {
    unsigned high = hexValue(text[2 * i]);
    unsigned low = 2 * i + 1 < length ? hexValue(text[2 * i + 1]) : 0;
    bytes[i] = static_cast<char>(high << 4 | low);
  }
  return bytes;
}

}  // namespace

std::string bytesToAltRep(const std::string& bytes) {
  std::string text;
  text.reserve(2 * bytes.size());
  for (char c : bytes) {
    auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20) {
      text += '^';
      text += static_cast<char>(byte + 0x40);
    } else if (byte == 0x7F) {
      text += "^?";
    } else {
      text += '_';
      text += c;
    }
  }
  return text;
}

namespace {

// Trailing blanks of an alternate-representation text; the blank of "_ "
// (the byte 0x20) is not one of them.
size_t altRepLength(const char* text) {
  size_t length = std::strlen(text);
  while (length > 0 && text[length - 1] == ' ') {
    bool secondOfPair = (length - 1) % 2 == 1;
    if (secondOfPair && text[length - 2] == '_') break;
    --length;
  }
  return length;
}

}  // namespace

std::string hexLineToAltRep(const char* text) {
  size_t length = lengthWithoutWhiteSpace(text);
  return bytesToAltRep(hexPairsToBytes(text, length, (length + 1) / 2));
}

std::string altRepLineToHex(const char* text) {
  std::string bytes = altRepToBytes(text);
  return bytesToHex(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

namespace {

// Replaces the text of every record from `first` up to the last one by
// `convert` of it, all or none.
int convertLines(LineRecord* first, std::string (*convert)(const char*), uint8_t setFlags,
                 uint8_t clearFlags) {
  std::vector<char*> texts;
  try {
    for (LineRecord* r = first; r && r->next; r = r->next) {
      std::string converted = convert(r->text);
      char* text = allocText(converted.data(), converted.size());
      if (!text) throw std::bad_alloc();
      texts.push_back(text);
    }
  } catch (const std::bad_alloc&) {
    for (char* text : texts) freeText(text);
    return 1;
  }
  size_t i = 0;
  for (LineRecord* r = first; r && r->next; r = r->next) {
    freeText(r->text);
    r->text = texts[i++];
    r->flags = static_cast<uint8_t>((r->flags | setFlags) & ~clearFlags);
  }
  return 0;
}

}  // namespace

void setMessage(Message& message, std::string_view text, std::string_view more,
                std::string_view end) noexcept {
  try {
    message.assign(text);
    message.append(more);
    message.append(end);
  } catch (const std::bad_alloc&) {
    size_t room = message.capacity();
    message.clear();
    for (std::string_view piece : {text, more, end})
      message.append(piece.substr(0, room - message.size()));
  }
}

// --- Text blocks -----------------------------------------------------------

size_t textCapacity(size_t length) {
  if (length > kLargestText) return 0;
  return (length + 1) / 16 * 16 + 16;
}

char* allocText(const char* text, size_t length) {
  size_t capacity = textCapacity(length);
  char* block = capacity ? new (std::nothrow) char[capacity + 1] : nullptr;
  if (!block) return nullptr;
  block[0] = static_cast<char>(kOwnBlock);
  char* copy = block + 1;
  if (text && length) std::memcpy(copy, text, length);
  copy[text ? length : 0] = '\0';
  return copy;
}

char* allocText(const char* text) { return allocText(text, text ? std::strlen(text) : 0); }

void freeText(char* text) {
  if (!text) return;
  if (slabTable.holds(text)) {
    releaseSlab(slabOf(text));
    return;
  }
  unsigned char& state = stateBefore(text);
  if (!(state & kSharedBlock)) {
    delete[](text - 1);
    return;
  }
  state &= static_cast<unsigned char>(~kTextLive);
  if (!(state & kRecordLive)) freeSharedBlock(state);
}

LineSlabs::LineSlabs() { ++slabScopes; }

LineSlabs::~LineSlabs() {
  if (--slabScopes > 0 || !currentSlab) return;
  releaseSlab(currentSlab);
  currentSlab = nullptr;
}

void freeRecord(LineRecord* record) {
  if (slabTable.holds(record)) {
    releaseSlab(slabOf(record));
    return;
  }
  unsigned char& state = stateOf(record);
  state &= static_cast<unsigned char>(~kRecordLive);
  if (!(state & kTextLive)) freeSharedBlock(state);
}

// --- Line lists ----------------------------------------------------------

int insertLine(LineRecord*& cursor, LineRecord*& head, const char* text, Message& message,
               bool after) {
  if (head && !cursor) {
    setMessage(message, "null pointer in add_item");
    return 1;
  }
  LineRecord* record = newRecord(text, message);
  if (!record) return 1;
  if (!head) {
    record->number = 1;
    head = record;
  } else if (after) {
    record->prev = cursor;
    record->next = cursor->next;
    if (cursor->next) cursor->next->prev = record;
    cursor->next = record;
    record->number = cursor->number + 1;
  } else {
    record->next = cursor;
    record->prev = cursor->prev;
    if (cursor->prev) {
      cursor->prev->next = record;
      record->number = 0;  // the caller renumbers
    } else {
      head = record;
      record->number = 1;
    }
    cursor->prev = record;
  }
  cursor = record;
  return 0;
}

int removeLine(LineRecord*& cursor, LineRecord*& head, Message& message) {
  if (!cursor || !head) {
    setMessage(message, "null pointer in rem_item");
    return 1;
  }
  LineRecord* record = cursor;
  if (record->prev) record->prev->next = record->next;
  if (record->next) record->next->prev = record->prev;
  cursor = record->next ? record->next : record->prev;
  if (head == record) head = cursor;
  freeText(record->text);
  freeRecord(record);
  return 0;
}

LineRecord* copyLines(Message& message, LineRecord* first, LineRecord* last) {
  if (!first) {
    setMessage(message, "no source list");
    return nullptr;
  }
  ListBuilder copy;
  for (LineRecord* r = first; r; r = r->next) {
    if (!copy.appendCopy(*r, message)) return nullptr;
    if (r == last) break;
  }
  return copy.take();
}

LineRecord* copyLine(Message& message, LineRecord* record) {
  if (!record) {
    setMessage(message, "no source item");
    return nullptr;
  }
  LineRecord* copy = copyLines(message, record, record);
  if (copy) copy->mark = record->mark;
  return copy;
}

LineRecord* copyLineWithText(Message& message, const LineRecord* record, char* text) {
  LineRecord* copy = record ? newRecord("", message) : nullptr;
  if (!copy) {
    if (!record) setMessage(message, "no source item");
    freeText(text);
    return nullptr;
  }
  freeText(copy->text);
  copy->text = text;
  copy->number = record->number;
  copy->changes = record->changes;
  copy->mark = record->mark;
  copy->flags = record->flags;
  return copy;
}

LineRecord* foldedCopy(Message& message, LineRecord* first, LineRecord* last, int mode,
                       const FoldSearch& findMatch) {
  if (!first) {
    setMessage(message, "no source list");
    return nullptr;
  }
  ListBuilder folded;
  LineRecord* top = folded.append(kTopMarker, message);
  if (!top) return nullptr;
  top->number = 0;
  top->flags = first->flags | LINE_FOLDED | OPEN_READ_ONLY;
  bool built = mode == 2 ? foldBySearch(folded, first, last, findMatch, message)
                         : foldByTest(folded, first, last, mode, message);
  return built ? folded.take() : nullptr;
}

LineRecord* findLine(LineRecord* first, int32_t n) {
  if (!first) return nullptr;
  LineRecord* r = first;
  while (r->next && r->next->number <= n) r = r->next;
  return r;
}

LineRecord* lastLine(LineRecord* record) {
  if (!record) return nullptr;
  while (record->next) record = record->next;
  return record;
}

int32_t countBetween(LineRecord* a, LineRecord* b) {
  int32_t n = 0;
  for (LineRecord* r = a; r; r = r->next) {
    ++n;
    if (r == b) break;
  }
  return n;
}

int32_t stepLines(LineRecord*& cursor, int32_t n) {
  if (!cursor) return 0;
  int32_t steps = 0;
  for (; n > 0 && cursor->prev; --n, ++steps) cursor = cursor->prev;
  for (; n < 0 && cursor->next; ++n, --steps) cursor = cursor->next;
  return steps;
}

void renumberFrom(LineRecord* record, FileRecord* buffer) {
  if (!record) return;
  int32_t number = record->number;
  for (LineRecord* r = record->next; r; r = r->next) r->number = ++number;
  if (buffer) buffer->endNumber = endNumberFor(number);
}

int32_t endNumberFor(int32_t last) { return last < 4 ? 3 : last; }

void setLinesFlags(LineRecord* first, uint8_t value) {
  for (LineRecord* r = first; r && r->next; r = r->next) r->flags = value;
}

namespace {

LineRecord* bufferOf(std::initializer_list<const char*> texts, Message& message) {
  ListBuilder buffer;
  for (const char* text : texts) {
    if (!buffer.append(text, message)) return nullptr;
  }
  LineRecord* top = buffer.take();
  top->number = 0;
  renumberFrom(top, nullptr);
  return top;
}

}  // namespace

LineRecord* newBuffer(Message& message) { return bufferOf({kTopMarker, " ", kEndMarker}, message); }

LineRecord* newSpecialBuffer(Message& message) {
  LineRecord* top = bufferOf({kTopMarker, kEndMarker}, message);
  if (top) top->next->flags = OPEN_READ_ONLY;
  return top;
}

// --- The file ring and the position and place-mark rings -----------------

int ringInsert(FileRecord*& current, const char* name, Message& message) {
  char* copy = allocText(name ? name : "");
  FileRecord* record = copy ? new (std::nothrow) FileRecord{} : nullptr;
  if (!record) {
    freeText(copy);
    setMessage(message, kOutOfMemory);
    return 1;
  }
  record->name = copy;
  if (!current) {
    record->next = record->prev = record;
  } else {
    record->prev = current;
    record->next = current->next;
    current->next->prev = record;
    current->next = record;
  }
  current = record;
  return 0;
}

int ringRemove(FileRecord*& current, Message& message) {
  if (!current) {
    setMessage(message, "null pointer in ring_rem_item");
    return 1;
  }
  FileRecord* record = current;
  if (record->next == record) {
    current = nullptr;
  } else {
    record->prev->next = record->next;
    record->next->prev = record->prev;
    current = record->next;
  }
  freeText(record->name);
  delete record;
  return 0;
}

FileRecord* ringFindName(FileRecord* start, const char* text) {
  if (!start || !text) return nullptr;
  FileRecord* r = start;
  do {
    if (r->name && std::strstr(r->name, text)) return r;
    r = r->next;
  } while (r && r != start);
  return nullptr;
}

void shiftPlaceMarks(FileRecord* placeMarks, FileRecord* file, int32_t fromNumber, int32_t delta) {
  FileRecord* r = placeMarks;
  if (!r) return;
  do {
    if (r->buffer == file && r->lineNumber >= fromNumber) r->lineNumber += delta;
    r = r->next;
  } while (r && r != placeMarks);
}

// --- Binary buffers ------------------------------------------------------

std::string bytesToHex(const unsigned char* bytes, size_t count) {
  std::string text(2 * count, '0');
  for (size_t i = 0; i < count; ++i) {
    text[2 * i] = kHexDigits[bytes[i] >> 4];
    text[2 * i + 1] = kHexDigits[bytes[i] & 15];
  }
  return text;
}

std::string hexToBytes(const char* text) {
  size_t length = lengthWithoutWhiteSpace(text);
  return hexPairsToBytes(text, length, length / 2);
}

std::string altRepToBytes(const char* text) {
  size_t length = altRepLength(text);
  std::string bytes;
  bytes.reserve((length + 1) / 2);
  for (size_t i = 0; i < length; i += 2) {
    char first = text[i];
    auto second = static_cast<unsigned char>(i + 1 < length ? text[i + 1] : '\0');
    if (first != '^')
      bytes += static_cast<char>(second);
    else
      bytes += static_cast<char>(second == '?' ? 0x7F : (second - 0x40) & 0xFF);
  }
  return bytes;
}

int hexToAltRep(LineRecord* first) { return convertLines(first, hexLineToAltRep, OPEN_ALT_REP, 0); }

int altRepToHex(LineRecord* first) { return convertLines(first, altRepLineToHex, 0, OPEN_ALT_REP); }

}  // namespace kurvo
