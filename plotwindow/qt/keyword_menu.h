// A keyword menu as the plot window shows it: a popup holding one widget
// that lays the entries out in the menu's columns, a separator line before
// each new column.  A left release on an entry chooses it; a right press
// sets help mode first (a Qt menu would ignore it), so that the choice shows
// the word's help instead of typing it.
#pragma once

#include <QMenu>
#include <functional>

#include "plotwindow/keyword_menus.h"

namespace kurvo {

// `choose` gets the entry's command id; the menu closes first.
QMenu* makeKeywordMenu(const KeywordMenu& menu, QWidget* parent,
                       const std::function<void(int id)>& choose);

// The entry of command `id` in a menu that makeKeywordMenu made, or null.
QWidget* keywordEntry(QMenu& menu, int id);

}  // namespace kurvo
