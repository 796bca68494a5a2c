#pragma once

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>

namespace editor {

// Reference sheets of the advanced tools, composed designs and motion
// graphics, drawn without a window. The engines that draw the items
// register themselves here; a sheet kind whose source is not registered
// cannot be made.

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

void setToolSheetSource(const ToolSheetSource &source);
void setDesignSheetSource(const DesignSheetSource &source);
void setMotionSheetSource(const MotionSheetSource &source);
bool hasToolSheetSource();
bool hasDesignSheetSource();
bool hasMotionSheetSource();

// The fixed sample requests of the design sheets, the first one empty.
QStringList designSampleRequests();

// Each writes its sheets as PNG files into the folder (made with its
// parents). False only when the source is missing; pictures that cannot be
// written are passed over.
bool writeToolSheets(const QString &folder);
bool writeDesignSheets(const QString &folder);
bool writeMotionSheets(const QString &folder);

} // namespace editor
