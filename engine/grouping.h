// Grouping columns of the signal repository: the column and order keywords
// and the reads of one column's name list and group map.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <boost/unordered_map.hpp>

namespace zeb {

// The five grouping columns, numbered as the host sees them.
enum GroupColumn {
  GRUNNAME = 0,     // the runs, in creation order, named by run name
  GBLOCKPATH = 1,   // distinct BlockSource texts
  GDATASOURCE = 2,  // distinct DataSource texts
  GSIGNALNAME = 3,  // distinct SignalLabel texts
  GMODEL = 4        // distinct ModelSource texts
};

// Sort orders of group names.
enum SortOrder { ASC = 0, DESC = 1 };

// A text column: group name to the DataIDs filed under it, in filing order.
typedef boost::unordered_map<std::string, std::vector<int32_t> > GroupMap;

// The column number of a keyword ("GRUNNAME", "GBLOCKPATH", "GDATASOURCE",
// "GSIGNALNAME", "GMODEL"), whole and regardless of ASCII case, no trimming.
// Raises NON_EXISTENT "Column name" for any other text.
int32_t parseColumn(std::string keyword);

// The order number of "ASC" (0) or "DESC" (1), regardless of ASCII case.
// Raises INVALID_ORDER for any other text.
int32_t parseOrder(std::string keyword);

// Sorts `names` in place by unsigned bytes, ascending for order 0 and
// descending for any other order, and returns a copy of the name at 1-based
// `index`. Raises INDEX_OUT_OF_BOUNDS, leaving `names` untouched, unless
// 1 <= index <= names.size().
std::string sortedGroupNameAt(int32_t index, std::vector<std::string>& names, int32_t order);

// The number of DataIDs filed under `name`. Raises NON_EXISTENT "group name"
// when the map has no such group. Never adds an entry.
int32_t groupSignalCount(const GroupMap& groups, const std::string& name);

// The DataID at 1-based `index` of the group `name`. Raises NON_EXISTENT
// "Group name" for an unknown group, then INDEX_OUT_OF_BOUNDS unless
// 1 <= index <= the group's size. Never adds an entry.
int32_t groupSignalAt(int32_t index, const GroupMap& groups, const std::string& name);

}  // namespace zeb
