#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QTime>

// The newsroom's value records. Times are milliseconds since 1970 UTC, 0 when
// not set; word-set fields hold their stored word, never a number.
namespace News {

struct Version
{
    qint64 at = 0;
    QString by;
    QString slug;
    QString script;
    QString status;

    bool operator==(const Version &) const = default;
};

struct Update
{
    qint64 at = 0;
    QString by;
    QString text;

    bool operator==(const Update &) const = default;
};

struct Story
{
    static constexpr int kMaxVersions = 60;
    // Edits by one author closer than this merge into the last version.
    static constexpr qint64 kVersionMergeMs = 180000;

    QString id;
    QString slug;
    QString kind = QStringLiteral("reader");
    QString status = QStringLiteral("draft");
    QString reporter;
    QString editor;
    QString videoEditor;
    QString script;
    QString notes;
    QString video;
    qint64 videoMs = 0;
    QString videoStatus = QStringLiteral("none");
    QString inCue;
    QString outCue;
    QString lowerName;
    QString lowerTitle;
    QString headline;
    QString scene;
    int planned = 0;
    bool floated = false;
    qint64 created = 0;
    qint64 modified = 0;
    QString modifiedBy;
    QString approvedBy;
    qint64 approvedAt = 0;
    QString mosStory;
    QList<Version> versions;
    QList<Update> updates;

    // Keeps a version of the words at now; changes only this story.
    void recordVersion(const QString &author, qint64 now);

    bool operator==(const Story &) const = default;
};

struct Rundown
{
    QString id;
    QString name;
    QDate day;
    QTime start = QTime(19, 0, 0);
    int length = 1800;
    QList<Story> stories;
    QString current;
    QString mos;
    bool ready = false;
    qint64 archivedAt = 0;

    bool operator==(const Rundown &) const = default;
};

struct Person
{
    QString id;
    QString name;
    QString role = QStringLiteral("reporter");
    QString phone;
    QString bureau;
    QString notes;

    bool operator==(const Person &) const = default;
};

struct Headline
{
    QString id;
    QString text;
    QString category;
    qint64 at = 0;
    int used = 0;

    bool operator==(const Headline &) const = default;
};

struct Graphic
{
    QString id;
    QString name;
    QString kind = QStringLiteral("lower");
    QString line1;
    QString line2;

    bool operator==(const Graphic &) const = default;
};

struct Clip
{
    QString id;
    QString path;
    QString title;
    QString tags;
    QString story;
    qint64 at = 0;
    qint64 durationMs = 0;

    bool operator==(const Clip &) const = default;
};

// 12 lowercase hexadecimal characters from a new random UUID; not checked for uniqueness.
QString newId();

} // namespace News
