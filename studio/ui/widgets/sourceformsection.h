#pragma once

#include "studio/engine/colorkey.h"
#include "studio/model/scene.h"

#include <QColor>
#include <QFlags>
#include <QList>
#include <QRectF>
#include <QString>

#include <functional>

// The rows of the sources window's General form that a kind shows, besides
// Name, Type and "Show in the scene".
enum class FormRow : quint32 {
    Text = 0x1,
    TextSize = 0x2,
    Color = 0x4,
    File = 0x8,
    Address = 0x10,
    Camera = 0x20,
    Display = 0x40,
    Window = 0x80,
    Folder = 0x100, // folder, seconds per picture and Previous / Next
    Settings = 0x200,
    Design = 0x400, // design and tag of a name title
    Person = 0x800, // person and title lines
    SubtitleDesign = 0x1000,
    GreenScreen = 0x2000,
    Scenes = 0x4000,
    Sound = 0x8000, // Equalizer, Audio Console and the level slider
    BrowserPage = 0x10000,
    VideoPage = 0x20000,
};
Q_DECLARE_FLAGS(FormRows, FormRow)
Q_DECLARE_OPERATORS_FOR_FLAGS(FormRows)

// One row of the Scenes list of a scene layer.
struct SceneRow
{
    qint64 id = 0;
    QString name;
    bool ticked = false;
    bool operator==(const SceneRow &) const = default;
};

// What the form's widgets hold: loaded from a layer, edited by the operator,
// applied back. Kept apart from the widgets so each kind's encoding is a plain
// function of values.
struct SourceFormValues
{
    int kind = -1; // the Type box's data; -1 with nothing selected
    QString name;
    QRectF rect{0, 0, 1, 1};
    bool visible = true;
    double textSize = 8;
    QColor color = Qt::white;
    QString text;
    QString file;
    QString address;
    QString camera;  // device id
    QString display; // screen id
    QString window;  // window title
    QString folder;
    double seconds = 5;
    int design = 0;
    QString person;
    QString title;
    QString tag;
    int subtitleDesign = 0;
    ColorKey key;
    bool transparentPage = false;
    QString pageAddress;
    QList<SceneRow> scenes;
};

// How one kind shows in the form and what its text and path carry. One entry
// per kind offered by the Type box, found by the kind's stable id.
struct SourceFormSection
{
    QString kindId;
    const char *typeLabel = ""; // the Type box's text, context "SourcesWindow"
    FormRows rows;
    const char *textLabel = "Text";
    const char *textTip = nullptr;
    const char *personLabel = "Person";
    const char *titleLabel = "Title";
    const char *settingsText = nullptr;
    // Kind-specific fields from the layer into the values (after the common ones).
    std::function<void(const Source &, SourceFormValues &)> load;
    // Kind-specific text and path from the values; `out` holds the old layer
    // with the common fields already written.
    std::function<void(const SourceFormValues &, Source &out)> apply;

    int stored() const; // the kind's number, -1 when the kind is not registered
    bool has(FormRow row) const { return rows.testFlag(row); }
};

class SourceFormSections
{
public:
    // The Type box's entries in their order.
    static const QList<SourceFormSection> &entries();
    // The section of a stored kind; null for kinds the Type box does not offer.
    static const SourceFormSection *forKind(int stored);
    static QString typeLabel(int stored); // empty for kinds not offered

    // Fills the values from a layer; `otherScenes` are the studio's other
    // scenes (id, name) for the Scenes list.
    static SourceFormValues load(const Source &source, const QList<QPair<qint64, QString>> &otherScenes = {});
    // Writes the values into a copy of `old`. A kind not offered keeps its
    // kind, text and path.
    static Source apply(const Source &old, const SourceFormValues &values);

    // The places list of a scene layer after the Scenes list changed, and
    // the name the layer takes for it.
    static QString placesFor(const QString &oldPath, const QList<SceneRow> &rows);
    static QString nameForPlaces(const QString &typedName, const QString &oldPath, const QString &newPath,
                                 const QList<SceneRow> &rows);
    // The places list with every hand-placed mark cleared.
    static QString resetPlaces(const QString &path);

    static constexpr int kMaxPlaces = 9;
    static constexpr double kMinTextSize = 1;
    static constexpr double kMaxTextSize = 50;
};
