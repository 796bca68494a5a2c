#pragma once

#include <Qt>

namespace editor::libraryroles {

// Data roles of the library's tree and card items.
constexpr int kKey = Qt::UserRole + 1;
constexpr int kEntry = Qt::UserRole + 2; // a folder's child: an item, not a folder

} // namespace editor::libraryroles
