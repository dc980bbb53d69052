// Line lists, folded views, the file ring and the binary forms.
#include "text/linelist.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "alloc_failure.h"

namespace {

using kurvo::test::FailAllocations;
using namespace kurvo;

using Texts = std::vector<std::string>;

// A caller's message buffer: room for 80 characters.
std::string messageBuffer() {
  // The room is reserved up front so that a message can still be stored while FailAllocations
  // makes new allocations fail.
  std::string message;
  message.reserve(80);
  return message;
}

// A list of plain records holding `texts`, numbered from 1, owned by the object.
class List {
 public:
  explicit List(const Texts& texts) {
    LineRecord* cursor = nullptr;
    std::string message;
    for (const auto& text : texts) insertLine(cursor, head, text.c_str(), message, true);
  }
  // Frees from the current `head`, so a test that inserts or removes at the front must pass
  // `list.head` itself and let the call update it.
  ~List() { freeLines(head); }
  // A copy would free the same records a second time.
  List(const List&) = delete;
  List& operator=(const List&) = delete;
  // Index 0 is the head. There is no bounds check: an index equal to the length gives null, and a
  // larger one would follow a null pointer.
  LineRecord* at(int index) const {
    LineRecord* r = head;
    while (index-- > 0) r = r->next;
    return r;
  }
  LineRecord* head = nullptr;
};

// A buffer: the markers around `lines`, numbered 0 to n + 1.
Texts buffer(const Texts& lines) {
  Texts texts{kTopMarker};
  texts.insert(texts.end(), lines.begin(), lines.end());
  texts.push_back(kEndMarker);
  return texts;
}

Texts textsOf(const LineRecord* r) {
  Texts texts;
  for (; r; r = r->next) texts.push_back(r->text);
  return texts;
}

std::vector<int32_t> numbersOf(const LineRecord* r) {
  std::vector<int32_t> numbers;
  for (; r; r = r->next) numbers.push_back(r->number);
  return numbers;
}

// Every prev link is the mirror of a next link.
bool linksAreConsistent(const LineRecord* head) {
  if (head && head->prev) return false;
  for (const LineRecord* r = head; r; r = r->next)
    if (r->next && r->next->prev != r) return false;
  return true;
}

// --- Text blocks -----------------------------------------------------------

TEST(TextBlocks, CapacityRoundsDownToSixteenThenAddsSixteen) {
  // The terminator counts too. Length 14 needs 15 bytes, which rounds down to 0 and gives 16;
  // length 15 needs 16, which stays 16 and gives 32.
  struct Case {
    size_t length, capacity;
  } cases[] = {{0, 16}, {14, 16}, {15, 32}, {16, 32}, {30, 32}, {31, 48}, {47, 64}, {100, 112}};
  for (auto c : cases) EXPECT_EQ(textCapacity(c.length), c.capacity) << c.length;
}

TEST(TextBlocks, CopiesTheTextAndRefusesImpossibleLengths) {
  char* text = allocText("abcdef", 3);
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "abc");
  freeText(text);
  // A null source yields an allocated empty string, so a null result is left to mean failure.
  char* empty = allocText(nullptr);
  ASSERT_NE(empty, nullptr);
  EXPECT_STREQ(empty, "");
  freeText(empty);

  // Adding the terminator to SIZE_MAX would overflow, so the capacity is reported as 0 and the
  // allocation is refused.
  EXPECT_EQ(textCapacity(SIZE_MAX), 0u);
  EXPECT_EQ(allocText("x", SIZE_MAX), nullptr);
}

// Undo exchanges the texts of two records; each text then lives on in the
// other record, whichever is freed first (the sanitizers see a text freed
// too early or never).
TEST(TextBlocks, ExchangedTextsOutliveTheRecordsTheyCameWith) {
  std::string message = messageBuffer();
  for (bool inSlabs : {false, true})
    for (bool replaceFirst : {false, true}) {
      SCOPED_TRACE(replaceFirst);
      SCOPED_TRACE(inSlabs);
      std::optional<LineSlabs> slabs;
      if (inSlabs) slabs.emplace();
      // The temporary List frees its record at the end of this statement, so the copy must own its
      // text.
      LineRecord* a = copyLine(message, List({"first"}).head);
      LineRecord* b = copyLine(message, List({"second"}).head);
      // Slab use ends here while both records are still alive, so they have to outlast the object
      // that was active when they were made.
      slabs.reset();
      ASSERT_TRUE(a && b);
      std::swap(a->text, b->text);
      if (replaceFirst) {
        // After the swap `b` holds the text that came with `a`. Freeing it here releases it before
        // its first record goes, and `third` is allocated after the slabs object has ended.
        freeText(b->text);
        b->text = allocText("third");
      }
      freeLines(a);
      EXPECT_STREQ(b->text, replaceFirst ? "third" : "first");
      freeLines(b);
    }
}

// Records made while LineSlabs lives share slabs; each slab goes with the
// last of its records, whichever order they are freed in, long lines too.
TEST(TextBlocks, RecordsFromSlabsAreFreedInAnyOrder) {
  std::string message = messageBuffer();
  const std::string text(90, 'x');
  const std::string longText(100000, 'y');
  LineRecord* head = nullptr;
  LineRecord* cursor = nullptr;
  {
    LineSlabs slabs;
    // Every thousandth line is a long one, which puts 30 lines of 100000 characters among the
    // short ones.
    for (int i = 0; i < 30000; ++i)
      ASSERT_EQ(insertLine(cursor, head, (i % 1000 ? text : longText).c_str(), message, true), 0);
  }
  // Every other record first, then the rest.
  for (LineRecord* r = head; r;) {
    LineRecord* gone = r;
    // The step to the record after next is taken before the removal, because `gone` is destroyed
    // and its links with it.
    r = r->next ? r->next->next : nullptr;
    removeLine(gone, head, message);
  }
  // The records with even `i` are gone, among them all the long ones. The last record, `i` =
  // 29999, is odd and therefore remains with the short text.
  EXPECT_EQ(countLines(head), 15000);
  EXPECT_EQ(std::string(lastLine(head)->text), text);
  freeLines(head);
}

TEST(Messages, OutOfMemoryCutsTheMessageToTheBuffer) {
  std::string message = messageBuffer();
  // Nothing is reserved here, so only the string's built-in room is available. It must be smaller
  // than the 40 characters of `longText` for the cut to show.
  std::string small;
  const std::string longText(40, 'x');
  {
    FailAllocations fail;
    setMessage(message, "unable to open ", "/some/path");
    setMessage(small, longText, "y");
  }
  EXPECT_EQ(message, "unable to open /some/path");
  // The first part already fills the whole capacity, so the `y` is lost. The expected string is
  // built after the failure scope has ended, when allocating works again.
  EXPECT_EQ(small, std::string(small.capacity(), 'x'));
}

// --- insertLine and removeLine ---------------------------------------------

TEST(InsertLine, IntoAnEmptyListMakesTheOnlyRecordNumberOne) {
  LineRecord* head = nullptr;
  LineRecord* cursor = nullptr;
  std::string message;
  ASSERT_EQ(insertLine(cursor, head, "first", message, true), 0);
  EXPECT_EQ(head, cursor);
  EXPECT_EQ(head->number, 1);
  EXPECT_EQ(head->next, nullptr);
  EXPECT_EQ(head->prev, nullptr);
  EXPECT_EQ(head->changes, 0);
  freeLines(head);
}

TEST(InsertLine, AfterAndBeforeTheCursor) {
  List list({"a", "b"});
  LineRecord* cursor = list.at(0);
  std::string message;

  // On success the cursor is moved to the new record, whichever side it was inserted on.
  ASSERT_EQ(insertLine(cursor, list.head, "after a", message, true), 0);
  EXPECT_STREQ(cursor->text, "after a");
  EXPECT_EQ(cursor->number, 2);  // predecessor's number + 1, the rest untouched

  // The earlier insertion shifted `b` from index 1 to index 2.
  LineRecord* middle = list.at(2);
  ASSERT_EQ(insertLine(middle, list.head, "before b", message, false), 0);
  EXPECT_EQ(middle->number, 0);  // before a record with a predecessor

  LineRecord* first = list.head;
  // Inserting before the first record also replaces the caller's head, which is passed by
  // reference, and the new head gets number 1.
  ASSERT_EQ(insertLine(first, list.head, "new head", message, false), 0);
  EXPECT_EQ(list.head, first);
  EXPECT_EQ(first->number, 1);

  EXPECT_EQ(textsOf(list.head), (Texts{"new head", "a", "after a", "before b", "b"}));
  EXPECT_TRUE(linksAreConsistent(list.head));
}

TEST(InsertLine, OutOfMemoryLeavesTheListAsItWas) {
  List list({"a", "b"});
  std::string message = messageBuffer();
  // With 0 the text allocation already fails. With the record's size the 16-byte text block
  // succeeds and the record after it fails, so a half-built record must not reach the list.
  for (size_t failing : {size_t{0}, sizeof(LineRecord)}) {
    LineRecord* cursor = list.at(0);
    int status;
    {
      FailAllocations fail(failing);  // the text, then only the record
      status = insertLine(cursor, list.head, "new", message, true);
    }
    EXPECT_NE(status, 0);
    EXPECT_EQ(message, "out of dynamic memory");
    EXPECT_EQ(cursor, list.at(0));
    EXPECT_EQ(textsOf(list.head), (Texts{"a", "b"}));
  }
}

TEST(RemoveLine, CursorMovesOnAndTheHeadFollows) {
  List list({"a", "b", "c"});
  std::string message;

  LineRecord* cursor = list.at(2);
  ASSERT_EQ(removeLine(cursor, list.head, message), 0);
  EXPECT_EQ(cursor, list.at(1));  // no following record: the preceding one

  // `cursor` is a separate copy of the head pointer, so the removal has to update both references.
  cursor = list.head;
  ASSERT_EQ(removeLine(cursor, list.head, message), 0);
  EXPECT_EQ(list.head, cursor);
  EXPECT_STREQ(list.head->text, "b");
  EXPECT_EQ(list.head->prev, nullptr);

  // Only `b` is left by now, so both pointers become null and the List destructor ends up passing
  // a null head to freeLines.
  ASSERT_EQ(removeLine(cursor, list.head, message), 0);
  EXPECT_EQ(cursor, nullptr);
  EXPECT_EQ(list.head, nullptr);
}

TEST(RemoveLine, NullReferencesChangeNothing) {
  List list({"a"});
  std::string message;
  LineRecord* none = nullptr;
  EXPECT_NE(removeLine(none, list.head, message), 0);
  EXPECT_EQ(message, "null pointer in rem_item");
  LineRecord* cursor = list.head;
  LineRecord* noHead = nullptr;
  // A null head is refused even when the cursor is valid, and the cursor stays where it was.
  EXPECT_NE(removeLine(cursor, noHead, message), 0);
  EXPECT_EQ(cursor, list.head);
  EXPECT_EQ(textsOf(list.head), (Texts{"a"}));
}

// --- Copies -------------------------------------------------------------------

TEST(CopyLines, KeepsNumbersChangesAndFlagsButNotMarks) {
  List list({"a", "b", "c", "d"});
  LineRecord* b = list.at(1);
  b->changes = 3;
  b->flags = OPEN_READ_ONLY;
  b->mark = MARK_LINES;
  b->number = 40;
  std::string message;

  // Both ends of the range are included, so `b` to `c` gives two records.
  LineRecord* copy = copyLines(message, b, list.at(2));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(textsOf(copy), (Texts{"b", "c"}));
  EXPECT_EQ(copy->number, 40);
  EXPECT_EQ(copy->changes, 3);
  EXPECT_EQ(copy->flags, OPEN_READ_ONLY);
  EXPECT_EQ(copy->mark, MARK_NONE);
  // The text is duplicated rather than shared, so source and copy can be freed independently.
  EXPECT_NE(copy->text, b->text);
  freeLines(copy);

  // `a` comes before `b`, so the forward walk does not meet it and copies up to the end of the
  // list.
  LineRecord* toEnd = copyLines(message, b, list.at(0));  // `last` not met
  EXPECT_EQ(textsOf(toEnd), (Texts{"b", "c", "d"}));
  freeLines(toEnd);

  LineRecord* one = copyLine(message, b);
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(one->next, nullptr);
  // Unlike copyLines, the single-record copy keeps the mark.
  EXPECT_EQ(one->mark, MARK_LINES);
  EXPECT_EQ(one->number, 40);
  freeLines(one);
}

TEST(CopyLines, MissingSourceOrMemory) {
  std::string message;
  EXPECT_EQ(copyLines(message, nullptr, nullptr), nullptr);
  EXPECT_EQ(message, "no source list");
  EXPECT_EQ(copyLine(message, nullptr), nullptr);
  EXPECT_EQ(message, "no source item");

  List list({"short", std::string(200, 'x'), "short"});
  LineRecord* copy;
  {
    // The 200 characters need a block of 208 bytes, which is over the limit, while `short` fits in
    // 16. One copied record therefore exists already when the failure comes.
    FailAllocations fail(200);  // only the long line fails, after the first copy
    copy = copyLines(message, list.head, nullptr);
  }
  EXPECT_EQ(copy, nullptr);
  EXPECT_EQ(message, "out of dynamic memory");
}

// --- Walks ---------------------------------------------------------------------

TEST(FindLine, ByNumber) {
  List list({"a", "b", "c", "d"});
  // The numbers have a gap from 1 to 5, as in a folded view. The record found is the last one
  // whose number is not above the one asked for, so 3 gives the record numbered 1. Numbers below
  // the first give the first record.
  const int32_t numbers[] = {0, 1, 5, 6};
  for (int i = 0; i < 4; ++i) list.at(i)->number = numbers[i];
  struct Case {
    int32_t n;
    int index;
  } cases[] = {{0, 0}, {1, 1}, {3, 1}, {5, 2}, {6, 3}, {100, 3}, {-7, 0}};
  for (auto c : cases) EXPECT_EQ(findLine(list.head, c.n), list.at(c.index)) << c.n;
  EXPECT_EQ(findLine(nullptr, 1), nullptr);
}

TEST(Walks, CountsAndDistances) {
  List list({"a", "b", "c", "d"});
  LineRecord *a = list.at(0), *c = list.at(2), *d = list.at(3);
  EXPECT_EQ(countLines(a), 4);
  EXPECT_EQ(countLines(c), 2);
  // The type is spelled out because nullptr gives the template nothing to deduce it from.
  EXPECT_EQ(countLines<LineRecord>(nullptr), 0);
  EXPECT_EQ(countBetween(a, c), 3);
  // Counting starts at `c` and runs off the end, so `c` and `d` are counted.
  EXPECT_EQ(countBetween(c, a), 2);  // `b` not met: to the end
  EXPECT_EQ(countBetween(nullptr, a), 0);
  EXPECT_EQ(lastLine(a), d);

  // Distances count steps, not records: `a` to `c` is 2 although countBetween gives 3. A target
  // that is not met gives -1, and a null target measures to the end of the list in that direction.
  struct Case {
    LineRecord *from, *to;
    int32_t forward, backward;
  } cases[] = {
      {a, a, 0, 0}, {a, c, 2, -1}, {d, a, -1, 3}, {a, nullptr, 3, 0}, {nullptr, a, -1, -1}};
  for (auto k : cases) {
    EXPECT_EQ(distanceForward(k.from, k.to), k.forward);
    EXPECT_EQ(distanceBackward(k.from, k.to), k.backward);
  }
}

TEST(Walks, StepLinesStopsAtTheEnds) {
  List list({"a", "b", "c", "d", "e"});
  // A positive `n` moves towards the head and a negative one towards the tail. The result is the
  // signed number of steps really taken: 5 from index 2 gives 2 and ends at index 0.
  struct Case {
    int start;
    int32_t n, taken;
    int end;
  } cases[] = {{2, 1, 1, 1}, {2, 5, 2, 0}, {2, -1, -1, 3}, {2, -9, -2, 4}, {0, 0, 0, 0}};
  for (auto c : cases) {
    LineRecord* cursor = list.at(c.start);
    EXPECT_EQ(stepLines(cursor, c.n), c.taken) << c.n;
    EXPECT_EQ(cursor, list.at(c.end)) << c.n;
  }
}

TEST(Renumber, NumbersRunOnAndTheEndNumberIsAtLeastThree) {
  struct Case {
    int lines;
    int32_t endNumber;
  } cases[] = {{2, 3}, {3, 3}, {4, 3}, {5, 4}, {11, 10}};
  for (auto c : cases) {
    List list(Texts(c.lines, "x"));
    // The start record keeps its number and the rest count up from it, so starting at 0 gives the
    // last of 11 records number 10. With 2 records the last is 1, yet the end number is raised to
    // 3.
    list.head->number = 0;
    FileRecord file{};
    renumberFrom(list.head, &file);
    EXPECT_EQ(lastLine(list.head)->number, c.lines - 1);
    EXPECT_EQ(file.endNumber, c.endNumber) << c.lines;
  }

  List list({"a", "b", "c", "d"});
  list.at(1)->number = 7;
  // Records before the start are not touched, and a null file is accepted when there is no end
  // number to store.
  renumberFrom(list.at(1), nullptr);
  EXPECT_EQ(numbersOf(list.head), (std::vector<int32_t>{1, 7, 8, 9}));
}

TEST(Walks, SetLinesFlagsSparesTheLastRecord) {
  List list({"a", "b", "c"});
  // In a buffer the last record is the end marker, which therefore stays without the flag.
  setLinesFlags(list.head, OPEN_READ_ONLY);
  EXPECT_EQ(list.at(0)->flags, OPEN_READ_ONLY);
  EXPECT_EQ(list.at(1)->flags, OPEN_READ_ONLY);
  EXPECT_EQ(list.at(2)->flags, 0);
}

TEST(NewBuffer, MarkersAroundOneBlankLine) {
  std::string message = messageBuffer();
  LineRecord* top = newBuffer(message);
  ASSERT_NE(top, nullptr);
  // A new buffer holds one line with a single blank, not an empty text.
  EXPECT_EQ(textsOf(top), buffer({" "}));
  EXPECT_EQ(numbersOf(top), (std::vector<int32_t>{0, 1, 2}));
  EXPECT_TRUE(linksAreConsistent(top));
  freeLines(top);

  LineRecord* none;
  {
    FailAllocations fail;
    none = newBuffer(message);
  }
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(message, "out of dynamic memory");
}

// --- Folded views ------------------------------------------------------------

// A buffer numbered 0 to n + 1.
class FoldTest : public ::testing::Test {
 protected:
  void load(const Texts& lines) {
    list = std::make_unique<List>(buffer(lines));
    // List numbers its records from 1, but a buffer's top marker is 0, so the numbers are run
    // again from there.
    list->head->number = 0;
    renumberFrom(list->head, nullptr);
  }
  // A search for `needle` from column 0 of `from` on.
  kurvo::FoldSearch searchFor(std::string needle) {
    // `needle` is captured by value because the parameter is gone once this function returns,
    // while the search is called later.
    return [needle](LineRecord* from) -> LineRecord* {
      // The record passed in is examined too, so a further search has to start after the previous
      // match or it would find the same record again.
      for (LineRecord* r = from; r; r = r->next)
        if (std::strstr(r->text, needle.c_str())) return r;
      return nullptr;
    };
  }
  std::unique_ptr<List> list;
  std::string message;
};

TEST_F(FoldTest, FirstColumnLines) {
  load({"int main()", "  body", "", "}", " x"});
  // Mode 0 keeps lines whose first column is not blank. The walk starts after the top marker, yet
  // the view begins with one, so foldedCopy supplies it itself.
  LineRecord* folded = foldedCopy(message, list->at(1), nullptr, 0);
  ASSERT_NE(folded, nullptr);
  EXPECT_EQ(textsOf(folded), buffer({"int main()", "}"}));
  // Lines keep their source numbers, here 1 and 4 with the end marker at 6, so a folded line can
  // be matched to its original.
  EXPECT_EQ(numbersOf(folded), (std::vector<int32_t>{0, 1, 4, 6}));
  for (LineRecord* r = folded; r; r = r->next) {
    EXPECT_EQ(r->flags & (LINE_FOLDED | OPEN_READ_ONLY), LINE_FOLDED | OPEN_READ_ONLY);
    EXPECT_EQ(r->mark, MARK_NONE);
  }
  freeLines(folded);
}

TEST_F(FoldTest, NoQualifyingLineLeavesOnlyTheMarkers) {
  load({" a", "", " b"});
  // Mode 1 asks for changed lines, and none of these has a change count; mode 0 finds only blank
  // first columns and an empty line.
  for (int mode : {0, 1}) {
    LineRecord* folded = foldedCopy(message, list->at(1), nullptr, mode);
    EXPECT_EQ(textsOf(folded), buffer({})) << mode;
    freeLines(folded);
  }
  LineRecord* folded = foldedCopy(message, list->head, nullptr, 2, searchFor("zzz"));
  EXPECT_EQ(textsOf(folded), buffer({}));
  freeLines(folded);
}

TEST_F(FoldTest, ChangedLinesKeepTheirChangesAndFlags) {
  load({"a", "b", "c"});
  list->at(2)->changes = 2;
  list->at(2)->mark = MARK_LINES;
  list->at(2)->flags = OPEN_BINARY;
  // The nonzero change count is what makes `b` qualify in mode 1. The fold flags are added to its
  // own flags, while the mark is dropped.
  LineRecord* folded = foldedCopy(message, list->at(1), nullptr, 1);
  ASSERT_NE(folded, nullptr);
  EXPECT_EQ(textsOf(folded), buffer({"b"}));
  EXPECT_EQ(folded->next->changes, 2);
  EXPECT_EQ(folded->next->mark, MARK_NONE);
  EXPECT_EQ(folded->next->flags, OPEN_BINARY | LINE_FOLDED | OPEN_READ_ONLY);
  freeLines(folded);
}

TEST_F(FoldTest, LinesWithTheSearchString) {
  load({"alpha", "beta", "alphabet", "gamma"});
  LineRecord* folded = foldedCopy(message, list->head, nullptr, 2, searchFor("alpha"));
  EXPECT_EQ(textsOf(folded), buffer({"alpha", "alphabet"}));
  freeLines(folded);
}

TEST_F(FoldTest, TheWalkStopsAtLast) {
  load({"a", "b", " c", "d"});
  LineRecord* folded = foldedCopy(message, list->at(1), list->at(3), 0);
  // The end marker is absent because the walk ended at `last`, before reaching it.
  EXPECT_EQ(textsOf(folded), (Texts{kTopMarker, "a", "b", " c"}));  // `last` copied though indented
  freeLines(folded);

  // A match beyond `last` is not taken: the walk ends at `last`.
  folded = foldedCopy(message, list->head, list->at(2), 2, searchFor("d"));
  // `b` does not contain the needle; it is here only because it is `last`.
  EXPECT_EQ(textsOf(folded), (Texts{kTopMarker, "b"}));
  freeLines(folded);
}

TEST_F(FoldTest, FailuresReturnNull) {
  EXPECT_EQ(foldedCopy(message, nullptr, nullptr, 0), nullptr);
  EXPECT_EQ(message, "no source list");

  load({"a", std::string(300, 'b'), "c"});
  LineRecord* folded;
  {
    // The 300 characters need 304 bytes and fail, while `a` has already been copied by then.
    FailAllocations fail(300);
    folded = foldedCopy(message, list->at(1), nullptr, 0);
  }
  EXPECT_EQ(folded, nullptr);  // the partial copy is freed (the leak checker watches)
  EXPECT_EQ(message, "out of dynamic memory");
}

// --- The file ring -------------------------------------------------------------

TEST(FileRing, InsertAfterTheCurrentRecordAndRemove) {
  FileRecord* current = nullptr;
  std::string message;
  ASSERT_EQ(ringInsert(current, "one", message), 0);
  // A single record is linked to itself in both directions, so the links of a ring are not null.
  EXPECT_EQ(current->next, current);
  EXPECT_EQ(current->prev, current);
  FileRecord* one = current;
  ASSERT_EQ(ringInsert(current, "two", message), 0);
  // Each insertion goes after the current record and makes the new one current, which leaves the
  // ring in the order of the calls.
  ASSERT_EQ(ringInsert(current, "three", message), 0);
  EXPECT_STREQ(current->name, "three");
  EXPECT_EQ(current->prev->name, std::string("two"));
  EXPECT_EQ(current->next, one);
  // In a ring no `next` is null, so the count has to stop on coming back to its starting record.
  EXPECT_EQ(countLines(one), 3);
  EXPECT_EQ(current->changed, 0);
  EXPECT_EQ(current->lines, nullptr);
  EXPECT_EQ(current->endNumber, 0);

  ASSERT_EQ(ringRemove(current, message), 0);
  EXPECT_EQ(current, one);  // the following record
  EXPECT_EQ(countLines(one), 2);
  freeLines(current);
}

TEST(FileRing, RemovingTheOnlyRecordEmptiesTheRing) {
  FileRecord* current = nullptr;
  std::string message;
  ringInsert(current, "only", message);
  ASSERT_EQ(ringRemove(current, message), 0);
  EXPECT_EQ(current, nullptr);
  // Removing from an empty ring is an error that reports a message, not a silent success.
  EXPECT_NE(ringRemove(current, message), 0);
  EXPECT_EQ(message, "null pointer in ring_rem_item");
}

TEST(FileRing, OutOfMemoryLeavesTheRingUnchanged) {
  FileRecord* current = nullptr;
  std::string message = messageBuffer();
  ringInsert(current, "one", message);
  FileRecord* one = current;
  int status;
  {
    FailAllocations fail;
    status = ringInsert(current, "two", message);
  }
  EXPECT_NE(status, 0);
  EXPECT_EQ(message, "out of dynamic memory");
  EXPECT_EQ(current, one);
  EXPECT_EQ(one->next, one);
  freeLines(current);
}

TEST(FileRing, FindNameTakesTheFirstRecordContainingTheText) {
  FileRecord* current = nullptr;
  std::string message;
  for (const char* name : {"x.kvs", "data.kvs", "a.kvs"}) ringInsert(current, name, message);
  // `current` is the record inserted last, so its `next` wraps round to the first.
  FileRecord* start = current->next;  // x.kvs
  // The match is by substring: `data.kvs` contains `a.kvs` and comes first from this start.
  // Starting at `a.kvs` itself finds that record, since the start is examined first.
  EXPECT_STREQ(ringFindName(start, "a.kvs")->name, "data.kvs");
  EXPECT_STREQ(ringFindName(current, "a.kvs")->name, "a.kvs");
  EXPECT_EQ(ringFindName(start, "y.kvs"), nullptr);
  EXPECT_EQ(ringFindName(nullptr, "a"), nullptr);
  freeLines(current);
}

TEST(FileRing, PlaceMarksShiftForTheirFileOnly) {
  FileRecord file{}, other{};
  FileRecord* marks = nullptr;
  std::string message;
  struct Mark {
    FileRecord* file;
    int32_t line, shifted;
  } cases[] = {{&file, 4, 4}, {&file, 5, 8}, {&file, 9, 12}, {&other, 9, 9}};
  for (auto c : cases) {
    // Place marks are kept in a ring of FileRecords; `buffer` ties each mark to its file and
    // `lineNumber` holds its position.
    ringInsert(marks, "", message);
    marks->buffer = c.file;
    marks->lineNumber = c.line;
  }
  shiftPlaceMarks(marks, &file, 5, 3);
  FileRecord* r = marks->next;  // the first one made
  for (auto c : cases) {
    EXPECT_EQ(r->lineNumber, c.shifted);
    r = r->next;
  }
  freeLines(marks);
}

// --- Binary buffers ------------------------------------------------------------

TEST(BinaryForms, HexDigits) {
  const unsigned char bytes[] = {0x00, 0x41, 0xFF, 0x0D};
  EXPECT_EQ(bytesToHex(bytes, 4), "0041FF0D");
  // Only upper-case letters count as digits: the `0a` in the fourth row becomes 0x00, not 0x0A,
  // just as `4g` becomes 0x40.
  struct Case {
    const char* hex;
    std::string bytes;
  } cases[] = {{"41FF0D", "\x41\xFF\x0D"},
               {"ABC", "\xAB"},                       // an odd last digit is dropped
               {"4142 \t\r", "AB"},                   // trailing white space ignored
               {"4g0a", std::string("\x40\x00", 2)},  // other characters count as 0
               {"", ""}};
  for (const auto& c : cases) EXPECT_EQ(hexToBytes(c.hex), c.bytes) << c.hex;
}

// A binary buffer's lines between its markers.
class BinaryTest : public ::testing::Test {
 protected:
  void load(const Texts& lines) {
    list = std::make_unique<List>(buffer(lines));
    // The markers get the flag as well, which is why the end marker is later expected to carry
    // OPEN_BINARY alone.
    for (LineRecord* r = list->head; r; r = r->next) r->flags = OPEN_BINARY;
  }
  Texts lines() const {
    // Starting after the top marker and dropping the final text leaves just the content lines, so
    // the list needs both markers.
    Texts texts = textsOf(list->head->next);
    texts.pop_back();
    return texts;
  }
  std::unique_ptr<List> list;
};

TEST_F(BinaryTest, AlternateRepresentationAndBack) {
  load({"41FF0D", "7F20", "ABC", "00"});
  ASSERT_EQ(hexToAltRep(list->head->next), 0);
  // A printable byte is written as `_` and the byte, a control byte as `^` and a letter: 0x0D
  // gives `^M`. The odd digit in `ABC` is completed with a zero here, giving 0xC0, whereas
  // hexToBytes drops it.
  EXPECT_EQ(lines(), (Texts{"_A_\xFF^M", "^?_ ", "_\xAB_\xC0", "^@"}));
  EXPECT_EQ(list->at(1)->flags, OPEN_BINARY | OPEN_ALT_REP);
  EXPECT_STREQ(lastLine(list->head)->text, kEndMarker);  // the last record is left alone
  EXPECT_EQ(lastLine(list->head)->flags, OPEN_BINARY);

  // Converting back clears OPEN_ALT_REP again, and `ABC` returns as `ABC0` because the added zero
  // has become part of the data.
  ASSERT_EQ(altRepToHex(list->head->next), 0);
  EXPECT_EQ(lines(), (Texts{"41FF0D", "7F20", "ABC0", "00"}));
  EXPECT_EQ(list->at(1)->flags, OPEN_BINARY);
}

TEST_F(BinaryTest, EveryByteSurvivesTheRoundTrip) {
  // The set includes 0, which could not stand in a zero-terminated text; it survives because both
  // forms spell it with other characters, `00` and `^@`.
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  std::string hex = bytesToHex(reinterpret_cast<const unsigned char*>(all.data()), all.size());
  load({hex});
  ASSERT_EQ(hexToAltRep(list->head->next), 0);
  EXPECT_EQ(altRepToBytes(list->at(1)->text), all);
  ASSERT_EQ(altRepToHex(list->head->next), 0);
  EXPECT_EQ(lines(), Texts{hex});
}

TEST(BinaryForms, AlternateRepresentationToBytes) {
  // Text is read in pairs, so a blank is data when it is the second half of `_ ` and trailing when
  // it stands where a pair would begin. In the last row the missing character reads as 0, and 0 -
  // 0x40 is 0xC0 in one byte, the same subtraction that turns `M` into 0x0D.
  struct Case {
    const char* text;
    std::string bytes;
  } cases[] = {{"_A_ ", "A "},        // a final 0x20 is a byte, not a trailing blank
               {"_A  ", "A"},         // blanks after a whole pair are trailing
               {"_A_ _B   ", "A B"},  // "_ " inside, trailing blanks after
               {"^?^@^M", std::string("\x7F\x00\x0D", 3)},
               {"_A^", "A\xC0"}};  // a caret without its second character
  for (const auto& c : cases) EXPECT_EQ(altRepToBytes(c.text), c.bytes) << c.text;
}

TEST_F(BinaryTest, OutOfMemoryLeavesEveryLineAsItWas) {
  load({"41", std::string(64, 'A'), "42"});
  int status;
  {
    // The 64 digits become 32 pairs, again 64 characters, needing an 80-byte block that fails,
    // while the first line's new text fits in 16. A failure in the second line must leave the
    // first one's text and flags unchanged too.
    FailAllocations fail(64);
    status = hexToAltRep(list->head->next);
  }
  EXPECT_NE(status, 0);
  EXPECT_EQ(lines(), (Texts{"41", std::string(64, 'A'), "42"}));
  EXPECT_EQ(list->at(1)->flags, OPEN_BINARY);
}

}  // namespace
