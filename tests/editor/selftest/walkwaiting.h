#pragma once

// Checks of the window walk-through that wait for a part of the editor that
// is not built yet. Each fails until that part lands; the tests then report
// it as passing unexpectedly, and it comes off this list.

#include <QString>
#include <QStringList>
#include <QTest>

#include <algorithm>

namespace walkwaiting {

inline const QStringList &checks()
{
    static const QStringList list{
        QStringLiteral("a title is saved as a whole tool (.jvpxf)"),
        QStringLiteral("a tool pack can be dropped on an empty place; an effects pack needs a clip"),
        QStringLiteral("with nothing selected the tool is added as a new title with every setting"),
        QStringLiteral("on footage the tool adds a title and leaves the picture alone"),
        QStringLiteral("the Transitions page keeps the Kosmos pack apart, under a heading of its own"),
        QStringLiteral("the Transitions page: all of them, then each style "),
        QStringLiteral("presets are no longer mixed into the Effects library"),
        QStringLiteral("a design dropped on an empty place adds a title with it"),
        QStringLiteral(
            "the Presets page takes the place of the media and the source deck; the monitor and the timeline "
            "stay"),
        QStringLiteral("the Presets page is where the decks were, left of the Program monitor"),
        QStringLiteral("the Presets page runs from the top to the bottom, the timeline beside it"),
        QStringLiteral("presets are names in a list, by group, not a page of mixed cards"),
        QStringLiteral("one text card, not a card per design ("),
        QStringLiteral("the Transitions key opens the transitions on a page of their own"),
        QStringLiteral("every transition is listed under its style ("),
        QStringLiteral("a style shows just its own transitions ("),
        QStringLiteral("a card carries its design when dragged"),
        QStringLiteral("a title to drag a card onto"),
        QStringLiteral("a click on a name uses it and the page closes ("),
        QStringLiteral("a transition clicked goes onto the selected clip, the page closes and its settings open"),
        QStringLiteral("the Sound layout shows the mixer as a console"),
        QStringLiteral("every console strip has its knobs and pan field, the master too"),
    };
    return list;
}

// A check's text (without its "ok   " or "FAIL " lead) is waiting when it
// holds one of the list's texts; a count may stand before it.
inline bool waiting(const QString &text)
{
    return std::any_of(checks().cbegin(), checks().cend(), [&](const QString &w) { return text.contains(w); });
}

// Each waiting check is expected to fail among the run's lines; one that
// passes shows as an unexpected pass.
inline void expectFailures(const QStringList &lines)
{
    for (const QString &w : checks()) {
        const bool ok = std::any_of(lines.cbegin(), lines.cend(), [&](const QString &l) {
            return l.startsWith(QLatin1String("ok   ")) && l.contains(w);
        });
        const QByteArray why = "waits for the part of the editor it looks at: " + w.toUtf8();
        QEXPECT_FAIL("", why.constData(), Continue);
        QVERIFY2(ok, qPrintable(w));
    }
}

} // namespace walkwaiting
