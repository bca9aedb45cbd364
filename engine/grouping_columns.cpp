// Keyword parsers and the reads of one grouping column.
#include "engine/grouping.h"

#include <algorithm>
#include <cctype>

#include "engine/labels.h"
#include "engine/raise.h"
#include "errors/errors.h"

namespace zeb {

namespace {

std::string upperCased(std::string text) {
  for (std::string::size_type i = 0; i < text.size(); ++i) {
    text[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[i])));
  }
  return text;
}

// std::string compares through char_traits<char>, whose ordering is that of
// unsigned char: the byte order the column promises.
struct Descending {
  bool operator()(const std::string& a, const std::string& b) const { return b < a; }
};

}  // namespace

int32_t parseColumn(std::string keyword) {
  const std::string key = upperCased(keyword);
  if (key == "GBLOCKPATH") return GBLOCKPATH;
  if (key == "GDATASOURCE") return GDATASOURCE;
  if (key == "GSIGNALNAME") return GSIGNALNAME;
  if (key == "GMODEL") return GMODEL;
  if (key == "GRUNNAME") return GRUNNAME;
  raiseNonExistent(labels::kColumnName);
}

int32_t parseOrder(std::string keyword) {
  const std::string key = upperCased(keyword);
  if (key == "ASC") return ASC;
  if (key == "DESC") return DESC;
  ZEB::zeb::INVALID_ORDER id;
  throwFromMessageID(id);
}

std::string sortedGroupNameAt(int32_t index, std::vector<std::string>& names, int32_t order) {
  if (index < 1 || static_cast<std::size_t>(index) > names.size()) {
    ZEB::zeb::INDEX_OUT_OF_BOUNDS id;
    throwFromMessageID(id);
  }
  // Repeated queries find the list already in order; checking first keeps
  // them linear in the number of names.
  if (order == ASC) {
    if (!std::is_sorted(names.begin(), names.end())) std::sort(names.begin(), names.end());
  } else {
    if (!std::is_sorted(names.begin(), names.end(), Descending())) {
      std::sort(names.begin(), names.end(), Descending());
    }
  }
  return names[static_cast<std::size_t>(index) - 1];
}

int32_t groupSignalCount(const GroupMap& groups, const std::string& name) {
  const GroupMap::const_iterator it = groups.find(name);
  if (it == groups.end()) raiseNonExistent(labels::kGroupNameCount);
  return static_cast<int32_t>(it->second.size());
}

int32_t groupSignalAt(int32_t index, const GroupMap& groups, const std::string& name) {
  const GroupMap::const_iterator it = groups.find(name);
  if (it == groups.end()) raiseNonExistent(labels::kGroupName);
  if (index < 1 || static_cast<std::size_t>(index) > it->second.size()) {
    ZEB::zeb::INDEX_OUT_OF_BOUNDS id;
    throwFromMessageID(id);
  }
  return it->second[static_cast<std::size_t>(index) - 1];
}

}  // namespace zeb
