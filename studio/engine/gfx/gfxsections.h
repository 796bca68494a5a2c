#pragma once

#include "studio/engine/gfx/gfxitem.h"

#include <QByteArray>
#include <QChar>
#include <QHash>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

class QPainter;

// The GFX window's plain side: the on-air sections, the stored items, the
// sport board's score and clock rules and the preview's loop, all without
// widgets so they can be driven and tested alone.

constexpr int kGfxSectionCount = 11;
// The order of the window's section tabs and of its on-air table.
inline constexpr std::array<int, kGfxSectionCount> kGfxSectionTabOrder{2, 3, 4, 8, 5, 1, 6, 7, 0, 9, 10};

// A basic type 0-26 or a valid extended type.
bool gfxIsValidType(int type);
bool gfxIsSection(int section);
// What the window shows for a type handed from outside: a valid extended
// type as it is, anything else held within the basic types.
int gfxSelectableType(int type);
// The types of a section: its basic types in order, then its extended ones.
QList<int> gfxTypesOfSection(int section);
// The fixed id of a section's overlay source.
constexpr int gfxOverlaySourceId(int section)
{
    return -6 - section;
}
// A text handed from outside cut to what the item keeps for that field (0-2).
QString gfxCapText(int type, int field, const QString &text);

// The stored item of every type used so far: the setting "gfx/items".
class GfxItemStore
{
public:
    // Reads the document; members of an invalid type are dropped, and of two
    // members naming the same type the one stored under its own number wins.
    static GfxItemStore fromDocument(const QByteArray &json);
    // One compact JSON object, member name the type in decimal.
    QByteArray toDocument() const;

    // The stored item of a valid type, its defaults inserted first. An
    // invalid type reads (and keeps) the item of the type it is held to.
    GfxItem &item(int type);
    bool contains(int type) const { return m_items.contains(type); }
    int size() const { return int(m_items.size()); }
    QList<int> types() const;

private:
    QHash<int, GfxItem> m_items;
    // Each item's JSON as last written; dropped whenever the item is handed
    // out for editing, so a save re-serialises only what may have changed.
    mutable QHash<int, QByteArray> m_written;
};

// One item per section on air; intros and donations go off by themselves
// after their duration, measured on the steady milliseconds handed in.
class GfxOnAir
{
public:
    // Puts a copy on air in its section, replacing what was there; false
    // (nothing changed) for an invalid type.
    bool take(const GfxItem &item, qint64 nowMs);
    // False when nothing changed: not a section, or off air.
    bool takeOff(int section);
    // True when anything was on air.
    bool allOff();
    bool anyOnAir() const;
    bool isOnAir(int section) const;
    // The section has been taken since the start (its source may still be leaving).
    bool wasTaken(int section) const { return gfxIsSection(section) && m_taken[size_t(section)]; }
    // The section of the type has exactly this type on air.
    bool isOnAirType(int type) const;
    // The copy last taken in a section (kept off air); a default item outside 0-10.
    const GfxItem &item(int section) const;
    // Non-empty texts replace those of the on-air copy; false when off air.
    bool setTexts(int section, const QString &text1, const QString &text2, const QString &text3);
    // An edited stored item reaches the copy on air, except an intro's.
    bool refresh(const GfxItem &stored);
    // The same for any section (the sport logos).
    bool replaceOnAir(const GfxItem &stored);
    // Takes off what is due; the sections taken off.
    QList<int> expire(qint64 nowMs);
    // When the next automatic take-off is due.
    std::optional<qint64> nextDeadline() const;

private:
    static bool leavesByItself(int section) { return section == 1 || section == 10; }
    std::array<bool, kGfxSectionCount> m_onAir{};
    std::array<bool, kGfxSectionCount> m_taken{};
    std::array<GfxItem, kGfxSectionCount> m_items{};
    std::array<qint64, kGfxSectionCount> m_due{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
};

// -- sport boards --

enum class GfxFieldMode { Line, Parts, Table };

struct GfxFieldEditor
{
    GfxFieldMode mode = GfxFieldMode::Line;
    QStringList labels; // the parts, or the table's columns
    QChar separator;    // between a table row's cells; null: one column per row
    bool operator==(const GfxFieldEditor &) const = default;
};

enum class SportClockAction { Start, Stop, Reset };

struct GfxSportControls
{
    bool score = false;
    bool clock = false;
    bool logos = false;
};

bool gfxIsSportType(int type);
// The family of a sport design (0-9), -1 for any other type.
int gfxSportFamilyOf(int type);
// How a text field of a type is edited; text3 gives the columns of the
// tables that take them from the third field.
GfxFieldEditor gfxFieldEditorOf(int type, int field, const QString &text3);
GfxSportControls gfxSportControls(int type);
// The score text after a point for side 0 (home) or 1 (away); any other side
// leaves the text as it is.
QString gfxAddScore(int type, const QString &text2, int side, int delta);
// Starts, stops or resets the clock of an item at a wall-clock time (epoch
// ms), rewriting its third text.
void gfxSportClock(GfxItem &item, SportClockAction action, qint64 nowEpochMs);
int gfxClockTextSeconds(const QString &text);
QString gfxClockText(int seconds);
QString gfxClockResetValue(int type);

// -- preview and thumbnails --

struct GfxPreviewTimes
{
    double timeMs = 0;
    double exitMs = -1; // -1: no exit runs
};

// The looped drawing and exit times of the preview after elapsedMs.
GfxPreviewTimes gfxPreviewTimes(const GfxItem &item, double elapsedMs);
// The still moment a thumbnail shows.
double gfxIconTimeMs(const GfxItem &item);
// The studio-like backdrop of the preview, the thumbnails and the test picture.
void paintGfxPreviewBackground(QPainter &painter, const QRectF &rect);
// A 256 x 144 thumbnail of the item.
QImage gfxItemPicture(const GfxItem &item);
