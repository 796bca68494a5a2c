#pragma once

// A menu's entries as the tests read them.
#include <QAction>
#include <QMenu>
#include <QStringList>

namespace testsupport {

// The entries' texts in order, "-" for a separator.
inline QStringList menuTexts(const QMenu *menu)
{
    QStringList out;
    for (QAction *a : menu->actions())
        out << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return out;
}

// The first entry with that text, or null.
inline QAction *menuEntry(const QMenu *menu, const QString &text)
{
    for (QAction *a : menu->actions())
        if (a->text() == text)
            return a;
    return nullptr;
}

} // namespace testsupport
