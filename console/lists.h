// Numbered lists: entries addressed by 1-based line numbers; numbers are positions, not stored.
#pragma once

#include <vector>

// Entry n (1..size), or nullptr beyond the end or for n < 1.
template <typename T>
T* list_nth(std::vector<T>& list, int n) {
  if (n < 1 || n > static_cast<int>(list.size())) return nullptr;
  return &list[static_cast<size_t>(n - 1)];
}

// Removes entries from..to inclusive; the number removed, 0 when to < from or to is beyond the end.
template <typename T>
int list_remove(std::vector<T>& list, int from, int to) {
  if (from < 1 || to < from || to > static_cast<int>(list.size())) return 0;
  list.erase(list.begin() + (from - 1), list.begin() + to);
  return to - from + 1;
}

// Links entry as line n (1..size+1): the old line n and those behind it move down by one.
template <typename T>
void list_insert(std::vector<T>& list, int n, T entry) {
  list.insert(list.begin() + (n - 1), std::move(entry));
}
