#pragma once

#include <QDialog>

class QTextBrowser;

// What is new in the versions after the one the operator last saw, from
// ":/whatsnew/whatsnew.json" (entries with "v" and text lists per language).
class WhatsNewWindow : public QDialog
{
    Q_OBJECT
public:
    explicit WhatsNewWindow(QWidget *parent = nullptr);

    // Builds the notes of the versions newer than the given one (all notes
    // for an empty text); true when there is anything to show.
    bool load(const QString &seenVersion);
    QStringList shownVersions() const { return m_versions; }
    QString notesText() const;

private:
    QTextBrowser *m_view = nullptr;
    QStringList m_versions;
};
