#pragma once

#include "editor/library/effectpack.h"
#include "editor/ui/panels/assistantpanel.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

namespace editor {

// The pack among the installed ones whose graphic is that motion-graphic
// kind, matched by the kind's category and its place within the category.
std::optional<EffectPack> installedPackForMotionGraphic(int kind, const QList<EffectPack> &installed);

// The seven tools the model edits the project with, and their runner. Every
// change goes through the window's commit, so it counts in the request's
// steps and ends up in its one undo step.
class AssistantTools
{
public:
    // What the runner needs of the window.
    struct Host
    {
        std::function<const Project &()> project;
        std::function<void(const Project &, const QString &)> commit;
        // The window's commits so far; a tool changed the edit when it grew.
        std::function<int()> steps;
        std::function<bool(const QString &)> hasCommand;
        std::function<QString(const QString &)> commandText;
        std::function<void(const QString &)> runCommand;
        std::function<QSet<int32_t>()> selection;
        std::function<void(const QSet<int32_t> &)> setSelection;
        std::function<qint64()> playhead;
        // Seeks the player and moves the timeline's playhead into view.
        std::function<void(qint64)> setPlayhead;
        std::function<bool()> hidesNames;
        std::function<void(const QString &, int)> addGenerator;
        // The pack in My effects that provides a motion-graphic kind, if any.
        std::function<std::optional<EffectPack>(int)> installedPackForMotionGraphic;
        // Applies a library pack by its id, as the effects library does.
        std::function<void(const QString &)> applyLibraryItem;
    };

    static const QStringList &commandWhitelist();
    static QJsonObject jsonSchemaObject(const QJsonObject &properties, const QStringList &required);

    explicit AssistantTools(Host host);
    QJsonArray definitions() const;
    AssistantToolResult run(const QString &name, const QJsonObject &input);
    QString describeProject() const;

private:
    AssistantToolResult runCommand(const QJsonObject &input);
    AssistantToolResult addGenerated(const QJsonObject &input, bool title);
    AssistantToolResult listMotionGraphics(const QJsonObject &input) const;
    AssistantToolResult setClip(const QJsonObject &input);
    AssistantToolResult addMarker(const QJsonObject &input);
    std::optional<EffectPack> packFor(int kind) const;
    int fps() const;
    qint64 frames(double seconds) const;
    double seconds(qint64 frames) const;

    Host m_host;
};

} // namespace editor
