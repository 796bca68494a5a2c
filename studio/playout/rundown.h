#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QTime>

#include <functional>

class SettingsStore;
class StudioClock;

// The playout's ordered list of clips, divided by block rows. A block may
// carry a start time of day; it only shapes the projection of start times,
// never playback. Every edit keeps current() on the same item, and the item
// on air can be neither removed nor moved, nor jumped over by a neighbour.
class Rundown
{
public:
    struct Item
    {
        bool block = false;
        QString path;      // absolute path of the clip; empty in a block row
        QString name;      // the file's complete base name when added
        qint64 ms = 0;     // length; 0 or less: not known yet
        QString blockName; // caption of a block row
        QTime at;          // fixed start of a block row; invalid: follows on
    };

    // A clip's length from the clip library, 0 or less when unknown.
    using LengthOf = std::function<qint64(const QString &path)>;

    // What one table row shows, worked out by project().
    struct RowView
    {
        enum class Look { Block, OnAir, Next, Played, Missing, Plain };
        Look look = Look::Plain;
        QString title;  // block rows: the whole title with its remark
        QString starts; // clip rows: "HH:mm:ss", or "✓" when played
        QString length; // clip rows: the length, "--:--:--" when unknown
        QString folder; // clip rows: the name of the folder holding the file
    };

    static constexpr qint64 kOnTimeBandMs = 1000; // closer than this: no remark
    static const QString kSettingKey;             // "playout/rundown"

    const QList<Item> &items() const { return m_items; }
    int size() const { return int(m_items.size()); }
    int current() const { return m_current; }
    void setCurrent(int row) { m_current = (row >= 0 && row < size()) ? row : -1; }

    // Adds the paths that name video files, in order, at `at` (below 0 or
    // past the end: appended). Returns the paths added.
    QStringList addClips(const QStringList &paths, int at, const LengthOf &lengthOf = {});
    // Inserts a block whose time is parsed from text before `selected`;
    // without a selection, or with the row on air selected, it is appended.
    // Returns the row it landed on.
    int addBlock(const QString &text, int selected);
    bool remove(int row);
    // Swaps row with the one above / below; returns false when not allowed.
    bool moveUp(int row);
    bool moveDown(int row);
    // Empties the list; the caller stops playback first when current() >= 0.
    void clear();
    // Takes a measured length into every clip of that path; true when any changed.
    bool takeLength(const QString &path, qint64 ms);

    // "HH:mm:ss" or "HH:mm"; anything else (also empty) is invalid.
    static QTime parseBlockTime(const QString &text);
    // The text a new block is offered with: the next full hour, "HH:00".
    static QString presetBlockText(const QDateTime &now);
    // Hours, minutes and seconds of two digits at least; hours do not wrap.
    static QString formatLength(qint64 ms);

    QByteArray toJson() const;
    // A text that holds no JSON array gives an empty rundown.
    void fromJson(const QByteArray &json);
    void save(SettingsStore &settings) const;
    void load(const SettingsStore &settings);

    // The rows as shown now. startedSteady is the steady time at which the
    // clip on air was started (0 when nothing is on air); the projection
    // starts there, so a change of the computer's time does not shift it.
    // Unknown lengths are filled from lengthOf (not saved by themselves).
    QList<RowView> project(const StudioClock &clock, qint64 startedSteady, const LengthOf &lengthOf = {});

    // The moment of a block's time nearest to a projection clock: the
    // occurrence within 12 hours either side, so a block just past midnight
    // is not taken for one almost a day earlier.
    static QDateTime nearestOccurrence(const QDateTime &clock, const QTime &at);

    // Consistency of the list and the current index; empty when sound.
    QString check() const;

private:
    void insertAt(int row, const Item &item);

    QList<Item> m_items;
    int m_current = -1;
};
