#pragma once

#include <QDialog>
#include <QList>
#include <QString>

class QTextBrowser;

namespace editor {

// What this computer has, as the requirements compare it.
struct MachineFigures
{
    QString processor;          // model name, empty when the system does not say
    int cores = 0;              // logical processors
    qint64 memoryMb = 0;
    QString graphics;           // the first adapter with a video engine, else the first
    qint64 videoMemoryMb = 0;
    bool hardwareGraphics = false;
    qint64 freeDiskMb = -1;     // -1 when the folder's disk cannot be read
};

// The figures of this computer; the disk is the one holding folder.
MachineFigures measureMachine(const QString &folder);

enum class RequirementFit { Below, Minimum, Recommended, Unknown };

struct RequirementRow
{
    QString what;
    QString minimum;
    QString recommended;
    QString here;
    RequirementFit fit = RequirementFit::Unknown;
};

// Processor, memory, graphics and disk: the two levels and this computer against them.
QList<RequirementRow> requirementRows(const MachineFigures &machine);

// The modal "System requirements" table.
class SystemRequirementsDialog : public QDialog
{
    Q_OBJECT
public:
    SystemRequirementsDialog(const MachineFigures &machine, QWidget *parent = nullptr);
    const QList<RequirementRow> &rows() const { return m_rows; }

private:
    QList<RequirementRow> m_rows;
};

// The user guide, read from its HTML text.
class UserGuideWindow : public QDialog
{
    Q_OBJECT
public:
    UserGuideWindow(const QString &html, QWidget *parent = nullptr);
    // Scrolls to the heading whose id (or anchor name) is section.
    void showSection(const QString &section);
    QTextBrowser *browser() const { return m_browser; }

private:
    QTextBrowser *m_browser = nullptr;
};

// The brand, the version and the ways to the guide and the notices.
class AboutDialog : public QDialog
{
    Q_OBJECT
public:
    AboutDialog(const QString &version, QWidget *parent = nullptr);

signals:
    void featuresRequested();
    void noticesRequested();
};

} // namespace editor
