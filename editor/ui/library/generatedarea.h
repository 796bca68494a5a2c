#pragma once

#include "editor/library/effectpack.h"
#include "editor/model/project.h"
#include "editor/ui/library/generatedclips.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QPointF>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

namespace editor {

class EditorContext;
class UndoArea;

// Generated clips at the playhead: a new clip of a generator kind, a
// library pack that becomes a clip of its kind, a designed title, and the
// drawing tool's strokes, drawn into a drawing clip and erased from it.
// Every change is one step of the undo area.
class GeneratedArea
{
    Q_DECLARE_TR_FUNCTIONS(editor::GeneratedArea)
public:
    // Not owned: the context (the user's packs) and the undo area.
    struct Services
    {
        const EditorContext *context = nullptr;
        UndoArea *undo = nullptr;
    };
    // What it needs of the shell: the team's edit gate, the timeline's
    // playhead and selection, the effect controls' dock shown for a new
    // clip, and a look pack handed to the effect controls.
    struct Host
    {
        std::function<bool()> canEdit;
        std::function<qint64()> playhead;
        std::function<QSet<int32_t>()> selection;
        std::function<void(const QSet<int32_t> &)> select;
        std::function<void()> showEffects;
        std::function<void(const QString &)> activateLibraryItem;
    };

    GeneratedArea(Services services, Host host);

    // A new generated clip of that kind at the playhead, as one step, selected.
    void addGenerator(const QString &kind, int variant);
    // A new scene ("jvscene") or design ("jvcode") clip at the playhead
    // drawing the document.
    void addDesigned(const QString &kind, const QJsonObject &design);
    void addScene(const QJsonObject &scene) { addDesigned(QStringLiteral("jvscene"), scene); }
    // A text clip wearing the design.
    void addDesignTitle(const QJsonObject &design);
    // A ".jvcode" or ".jvscene" file becomes a clip of its length, a ".jvbps"
    // file goes into My designs; the text says what happened for the status line.
    bool openDesignFile(const QString &path, QString *status);
    // A stroke goes into the drawing clip under the playhead, else into a new one.
    void addDrawing(const DrawStroke &stroke);
    // Removes the strokes of the drawing clip at the playhead within the radius.
    void eraseDrawing(const QPointF &at, double radius, bool first);
    void eraseStrokes(const QPointF &at, double radius, bool first) { eraseDrawing(at, radius, first); }
    // The drawing clip covering the frame on an unlocked track: selected ones
    // first, else from the last video track down; 0 for none.
    int drawingClipAt(qint64 frame) const;
    // The template the next broadcast graphic is made from.
    void setPendingBroadcast(const BroadcastTemplate &graphic) { m_pendingBroadcast = graphic; }
    // A pack of a generator kind becomes a new clip of that kind wearing it;
    // any other pack goes to the effect controls.
    void applyLibraryItem(const QString &id);

private:
    const Project &project() const;

    Services m_services;
    Host m_host;
    QJsonObject m_pendingDesign;
    std::optional<DrawStroke> m_pendingStroke;
    std::optional<BroadcastTemplate> m_pendingBroadcast;
    std::optional<EffectPack> m_pendingPack;
};

} // namespace editor
