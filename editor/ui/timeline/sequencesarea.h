#pragma once

#include "editor/model/project.h"

#include <QCoreApplication>
#include <QSet>
#include <QString>

#include <functional>

namespace editor {

class UndoArea;

// The project's sequences: the open one, new, renamed, duplicated and
// deleted ones, and clips nested into a sequence or a compound clip. Every
// change is one step of the undo area; opening another sequence is none.
class SequencesArea
{
    Q_DECLARE_TR_FUNCTIONS(editor::SequencesArea)
public:
    // Not owned: the undo area whose project holds the sequences.
    struct Services
    {
        UndoArea *undo = nullptr;
    };
    // What it needs of the shell: questions, names asked for, notices, the
    // timeline's selection, the program monitor's stop and seek, and the
    // panels' refresh once another sequence is open.
    struct Host
    {
        std::function<int(const QString &, const QString &, int, int)> ask;
        std::function<QString(const QString &, const QString &, const QString &, bool *)> askText;
        std::function<void(const QString &)> showStatus;
        std::function<QSet<int32_t>()> selection;
        std::function<void(const QSet<int32_t> &)> select;
        std::function<void()> stopPlayback;
        std::function<void(qint64)> seek;
        std::function<void()> sequenceShown;
    };

    SequencesArea(Services services, Host host);

    // Shows that sequence (no undo step) and puts the program playhead at the frame.
    void openSequence(int sequenceId, qint64 frame);
    void openSequenceAt(int sequenceId, qint64 frame) { openSequence(sequenceId, frame); }
    void newSequence();
    void renameSequence();
    void deleteSequence();
    // Copies the open sequence as "<name> copy", as one step, and opens the copy.
    void duplicateSequence();
    void nestIntoNewSequence();
    void makeCompoundClip();

private:
    const Project &project() const;

    Services m_services;
    Host m_host;
};

} // namespace editor
