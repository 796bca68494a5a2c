#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

// Keeps the studio startable when something it starts in its first seconds
// ends the whole process (an engine that aborts inside it). A small file
// beside studio.db marks a start in progress and the kinds of sources whose
// engines started during it; a mark still there at the next start means
// that start ended abnormally before its first seconds were over. A kind
// that was starting at two such ends in a row is held back, from then on,
// until the operator brings it back.
class StartupGuard : public QObject
{
    Q_OBJECT
public:
    static constexpr int kFirstSecondsMs = 20000;
    static constexpr int kEndsBeforeHolding = 2;
    static constexpr char kFileName[] = "startup.json";

    explicit StartupGuard(const QString &dataFolder, QObject *parent = nullptr);

    // Reads what the last start left and marks this one as in progress.
    void begin();
    // A kind's engine is about to start: written down before it does.
    void starting(const QString &kind);
    // The first seconds are over, or the studio ends cleanly before: the
    // mark goes (held kinds stay held).
    void passed();

    // The operator's words for a kind ("Web pages, ..."), for the notices.
    void nameKind(const QString &kind, const QString &name);
    QString kindName(const QString &kind) const;

    bool isHeldBack(const QString &kind) const { return m_held.contains(kind); }
    QStringList heldBack() const { return m_held; }
    // Starts in a row that ended abnormally while the kind was starting.
    int failedStarts(const QString &kind) const { return m_failed.value(kind); }
    void bringBack(const QString &kind);

    QString filePath() const { return m_path; }

signals:
    void broughtBack(const QString &kind);

private:
    void write() const;

    QString m_path;
    bool m_running = false;
    QStringList m_starting;
    QHash<QString, int> m_failed;
    QStringList m_held;
    QHash<QString, QString> m_names;
};
