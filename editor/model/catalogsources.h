#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>

namespace editor {

// What the transition catalogue tells about one entry.
struct TransitionRef
{
    QString id;
    QString kind;
    QColor color = QColor(0, 0, 0);
};

// The registry index of an advanced tool by its id, or -1.
using AdvancedToolLookup = std::function<int(const QString &id)>;
using TransitionCatalogue = std::function<QList<TransitionRef>()>;

// What the reference sheets of the advanced tools, composed designs and
// motion graphics draw their items with; the engines that draw them
// register one each.
struct ToolSheetSource
{
    std::function<int(int group, int *first)> toolsInGroup;
    std::function<QString(int index)> toolTitle;
    // The tool on the sample picture at a size and time; fills before with
    // the unprocessed sample.
    std::function<QImage(int index, QSize size, double seconds, QImage *before)> toolSample;
};

// One design as the sheets need it.
struct DesignSample
{
    QString kind;
    QString name;
    QString font;
    double seconds = 0;
    QStringList problems;
    QByteArray code; // the design's text, written beside the sheet
    std::function<QImage(QSize size, double seconds, const QImage &background)> preview;
};

struct DesignSheetSource
{
    // Reads the words and composes up to eight designs with the seed.
    std::function<QList<DesignSample>(const QString &request, int seed)> compose;
    std::function<QImage(QSize size)> samplePicture;
};

struct MotionSheetSource
{
    std::function<int(int category, int *first)> kindsIn;
    std::function<QString(int kind)> name;
    std::function<double(int kind)> seconds;
    std::function<QImage(int kind, QSize size, double seconds, const QImage &background, const QString &text)> preview;
};

} // namespace editor
