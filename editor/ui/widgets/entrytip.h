#pragma once

#include <QString>

class QComboBox;

namespace editor {

// A drop-down list whose tool tip leads with the entry it shows, then says
// what the list is for: an entry a narrow dock cuts is read whole on
// hovering. The tip follows the chosen entry; refreshEntryTip after an
// entry's words change.
void tipWithEntry(QComboBox *box, const QString &explanation);
void refreshEntryTip(QComboBox *box);

} // namespace editor
