#pragma once
// Inserting into a list kept sorted, as the engine's per-frame lists are: after the entries that
// are not less, and most often at the end, where a new object or component goes, without a
// search.
#include <algorithm>
#include <cstddef>
#include <vector>

namespace velmora {

// Only list[from..] is sorted and searched; what stands before `from` is not looked at.
template <class T, class Less>
void InsertSorted(std::vector<T>& list, const T& value, Less less, std::size_t from = 0) {
  if (list.size() <= from || less(list.back(), value)) {
    list.push_back(value);
    return;
  }
  list.insert(std::upper_bound(list.begin() + static_cast<std::ptrdiff_t>(from), list.end(), value, less), value);
}

}  // namespace velmora
