#include "plot/data_sets.h"

#include <cstdlib>
#include <deque>
#include <string>

#include "graphics/arguments.h"
#include "plot/data_file.h"
#include "plot/text.h"
#include "script/builtin_table.h"
#include "script/builtins.h"
#include "script/errors.h"
#include "script/values.h"

namespace kurvo {

namespace {

// One data set: the table and the block that script arrays reach it
// through.  The block lives as long as the entry, across runs.
struct DataSet {
  int32_t name;
  Block block;
  int16_t columns;
};

// The list frees the tables when the program ends.
struct DataSetList : std::deque<DataSet> {
  ~DataSetList() {
    for (DataSet& set : *this) std::free(set.block.data);
  }
};

std::deque<DataSet>& dataSets() {
  static DataSetList sets;
  return sets;
}

bool forceLoad = true;

// Block identities of the data sets, apart from those of run allocations.
constexpr uint32_t kDataSetIdentityBase = 0xC0000000u;
constexpr uint32_t kDataSetIdentityStride = 0x01000000u;

DataSet* findDataSet(int32_t name) {
  for (DataSet& set : dataSets())
    if (set.name == name) return &set;
  return nullptr;
}

void shareInto(ValueDescriptor* target, DataSet& set) {
  target->type = TYPE_DOUBLE;
  target->size = 8;
  target->count = set.block.count;
  target->columns = set.columns;
  attachBlock(*target, &set.block);
  target->offset = 0;
  target->ownCell = false;
}

ValueDescriptor* builtinReaddata() {
  std::string path = fetchString(ARG_FIRST);
  ValueDescriptor* target = fetchPointer(ARG_LAST);
  if (!target) raiseError(ERR_NULL_POINTER);
  DataSet* set = findDataSet(target->name);
  if (set && !forceLoad) {
    shareInto(target, *set);
    return noResult();
  }
  DataTable table = readDataFile(path);
  if (!set) {
    try {
      auto& sets = dataSets();
      uint32_t base = kDataSetIdentityBase + uint32_t(sets.size()) * kDataSetIdentityStride;
      sets.push_back(DataSet{target->name, Block{nullptr, 0, TYPE_DOUBLE, base, 0, 0, false}, 0});
      set = &sets.back();
    } catch (...) {
      std::free(table.values);
      raiseError(ERR_OUT_OF_MEMORY);
    }
  }
  std::free(set->block.data);
  set->block.data = table.values;
  set->block.count = int32_t(table.rows * table.cols);
  set->columns = int16_t(table.cols);
  shareInto(target, *set);
  return noResult();
}

}  // namespace

void setAlwaysLoad(bool on) { forceLoad = on; }
bool alwaysLoad() { return forceLoad; }

void freeDataSets() {
  for (DataSet& set : dataSets()) std::free(set.block.data);
  dataSets().clear();
  forceLoad = true;
}

void registerDataSetBuiltins() { setBuiltinFunction("readdata", builtinReaddata); }

}  // namespace kurvo
