#pragma once

#include "editor/model/project.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>

namespace editor {

// Documents larger than this are refused before they are parsed.
constexpr qint64 MaxProjectDocumentBytes = 64LL * 1024 * 1024;
// The format version this program writes; newer documents are refused.
constexpr int kProjectFormatVersion = 1;

// What the reader had to leave out or repair in a document it accepted.
struct DocumentReport {
    int droppedClips = 0;          // unknown media or track, or no length
    int droppedSubtitleTracks = 0; // id below 1
    int droppedSequences = 0;      // stored sequence with an id below 1
    int droppedPlugins = 0;        // slot without module path or class id
    int droppedEffects = 0;        // video effects the catalogue does not know
    int renumberedSequences = 0;   // stored sequences that shared an id
    bool counterRaised = false;    // "nextId" was not above every id
    // Records the reader went through to resolve references (building an
    // index of records counts each one, a lookup counts the records it
    // looked at). Stays in proportion to the size of the document.
    qint64 lookupSteps = 0;

    int droppedTotal() const
    {
        return droppedClips + droppedSubtitleTracks + droppedSequences + droppedPlugins + droppedEffects;
    }
    // Something was left out: the caller should warn instead of reporting a clean open.
    bool hasWarning() const { return droppedTotal() > 0; }
    // The translated warning, empty when nothing was left out.
    QString warning() const;
};

// Reads a whole project from document bytes. On refusal returns false, sets
// `error` to a translated message and leaves `project` unchanged. Never crashes
// on any input; `report`, when given, tells what was dropped or repaired.
bool readProjectDocument(const QByteArray& bytes, Project& project, QString& error,
                         DocumentReport* report = nullptr);

// Which parser reads a document: the text reader, which takes the documents
// it can read exactly as Qt's parser would and leaves the rest to it, or
// Qt's parser alone.
enum class DocumentParser { Text, Qt };
// readProjectDocument with the parser chosen; `used`, when given, tells which
// one read the document. The results agree whatever the choice.
bool readProjectDocumentWith(DocumentParser parser, const QByteArray& bytes, Project& project, QString& error,
                             DocumentReport* report = nullptr, DocumentParser* used = nullptr);

// The same for a file: one larger than the cap is refused before it is read.
// The bytes of an open document file, at most one past the cap (so that the
// reader refuses a larger one), held in a buffer the size of what it read.
QByteArray readDocumentBytes(QIODevice &file);
bool readProjectFile(const QString& path, Project& project, QString& error,
                     DocumentReport* report = nullptr);
// The document bytes made through Qt's JSON values and writer: what
// Project::writeDocument must equal byte for byte.
QByteArray writeProjectDocumentWithQt(const Project& project);

// The compact JSON text of one clip, of one media entry and of the stored
// sequences ("sequences", empty when none is stored) as the document holds
// them once read back, each made without writing the whole document.
QByteArray clipDocumentText(const Clip &clip);
QByteArray mediaDocumentText(const Media &media);
QByteArray sequencesDocumentText(const Project &project);

// Writes the document through a save file, so a failed save leaves the old
// file whole. False with a translated message when it cannot be written.
bool writeProjectFile(const QString& path, const Project& project, QString& error);

} // namespace editor
