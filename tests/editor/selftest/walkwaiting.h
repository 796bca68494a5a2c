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
