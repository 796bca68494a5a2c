#pragma once

#include <QObject>
#include <QString>

class QProcess;

// Turns a presentation into 1920 × 1080 PNG slides in a folder: the office
// suite's headless converter makes a PDF (with a profile folder of its own,
// so it never attaches to a running office), then pdftoppm draws its pages.
// Both are started from argument lists, never through a shell.
class PresentationConverter : public QObject
{
    Q_OBJECT
public:
    static constexpr int kSlideWidth = 1920;
    static constexpr int kSlideHeight = 1080;

    PresentationConverter(const QString &presentation, const QString &slideFolder, QObject *parent = nullptr);
    ~PresentationConverter() override;

    // The programs by name (looked up on the search path) or by path.
    void setPrograms(const QString &office, const QString &pdfToPictures);
    // Starts the conversion. finished() follows exactly once, at once when a
    // program is missing or cannot start.
    void start();
    bool running() const { return m_process != nullptr; }
    // Empty after a conversion that ran through; else what went wrong,
    // naming what to install when a program is missing.
    QString failure() const { return m_failure; }
    QString slideFolder() const { return m_folder; }

signals:
    void finished();

private:
    bool run(const QString &program, const QStringList &arguments, const QString &missing);
    void finish(const QString &failure);
    void stepEnded(int exitCode);

    QString m_presentation;
    QString m_folder;
    QString m_office = QStringLiteral("soffice");
    QString m_pdfToPictures = QStringLiteral("pdftoppm");
    QProcess *m_process = nullptr;
    QString m_step;
    QString m_failure;
    bool m_done = false;
};
