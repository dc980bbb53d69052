// The data-set list: the arrays readdata filled, kept between runs under
// their variable's name, so that an unchanged script need not read its data
// files again; and the built-in readdata.
#pragma once

#include <cstdint>

namespace kurvo {

// Forces readdata to read its file (the runner sets it before a run that
// starts with a full reset).
void setAlwaysLoad(bool on);
bool alwaysLoad();

// Frees every data set (program end, tests).
void freeDataSets();

void registerDataSetBuiltins();

}  // namespace kurvo
