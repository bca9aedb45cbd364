// Grouping queries of the signal repository.
#include "engine/grouping.h"
#include "engine/labels.h"
#include "engine/raise.h"
#include "engine/signal_repository.h"

namespace zeb {

// GRUNNAME has no group map, so it raises here just as an unknown column does.
const GroupMap& SignalRepository::groupMapOf(int32_t column) const {
  switch (column) {
    case GBLOCKPATH:
      return blockPathGroups;
    case GDATASOURCE:
      return dataSourceGroups;
    case GSIGNALNAME:
      return signalNameGroups;
    case GMODEL:
      return modelGroups;
    default:
      raiseNonExistent(labels::kColumnName);
  }
}

// Same columns as groupMapOf, but it returns the name list by mutable reference rather than as a
// copy.
std::vector<std::string>& SignalRepository::groupNamesOf(int32_t column) {
  switch (column) {
    case GBLOCKPATH:
      return blockPathGroupNames;
    case GDATASOURCE:
      return dataSourceGroupNames;
    case GSIGNALNAME:
      return signalNameGroupNames;
    case GMODEL:
      return modelGroupNames;
    default:
      raiseNonExistent(labels::kColumnName);
  }
}

// Runs are counted from runIDs and every other column from its name list, so a count is the number
// of distinct group names.
int32_t SignalRepository::getGroupCount(int32_t column) const {
  switch (column) {
    case GRUNNAME:
      return static_cast<int32_t>(runIDs.size());
    case GBLOCKPATH:
      return static_cast<int32_t>(blockPathGroupNames.size());
    case GDATASOURCE:
      return static_cast<int32_t>(dataSourceGroupNames.size());
    case GSIGNALNAME:
      return static_cast<int32_t>(signalNameGroupNames.size());
    case GMODEL:
      return static_cast<int32_t>(modelGroupNames.size());
    default:
      raiseNonExistent(labels::kColumnName);
  }
}

std::string SignalRepository::getGroup(int32_t index, int32_t column, int32_t order) {
  if (column == GRUNNAME) {
    // Run names come from the run at that position and are not sorted; other columns go through
    // sortedGroupNameAt with order.
    return getRunName(getRunID(index));
  }
  return sortedGroupNameAt(index, groupNamesOf(column), order);
}

std::string SignalRepository::getBlkSrcByIndex(int32_t index) const {
  // Both bounds are checked: with three block paths, index -1 and index 3 both raise. Index is a
  // position in the unsorted name list.
  if (index < 0 || static_cast<std::size_t>(index) >= blockPathGroupNames.size()) {
    raiseNonExistent(labels::kIndex);
  }
  return blockPathGroupNames[static_cast<std::size_t>(index)];
}

int32_t SignalRepository::getSignalIdCountFromColumn(const std::string& groupName,
                                                     int32_t column) const {
  // The group name is looked up in the column's map, so GRUNNAME and unknown columns raise before
  // any lookup.
  return groupSignalCount(groupMapOf(column), groupName);
}

int32_t SignalRepository::getSignalIdFromColumn(int32_t index, const std::string& groupName,
                                                int32_t column) const {
  return groupSignalAt(index, groupMapOf(column), groupName);
}

}  // namespace zeb
