#pragma once

// A main window on a private data folder, with the questions it asks
// answered from a list and a clock the test moves.
#include "editor/model/editorcontext.h"
#include "editor/ui/shell/editorwindow.h"
#include "tests/support/tempdatadir.h"

#include <QMessageBox>
#include <QStringList>

#include <memory>

struct WindowFixture
{
    struct Question
    {
        QString title;
        QString text;
    };

    testsupport::TempDataDir dir;
    qint64 now = 100000;
    QList<int> answers;
    QList<Question> asked;
    QString saveAnswer;
    QString folderAnswer;
    QList<QString> textAnswers; // taken in order; none left: cancelled
    std::shared_ptr<editor::EditorContext> context = makeContext();
    std::unique_ptr<editor::EditorWindow> window;

    WindowFixture() { open(); }

    std::shared_ptr<editor::EditorContext> makeContext()
    {
        auto c = std::make_shared<editor::EditorContext>();
        c->registerQuestionAsker([this](QWidget *, const QString &title, const QString &text, int, int) {
            asked.append({title, text});
            return answers.isEmpty() ? int(QMessageBox::Cancel) : answers.takeFirst();
        });
        c->registerSaveFileChooser(
            [this](QWidget *, const QString &, const QString &, const QString &) { return saveAnswer; });
        c->registerWindowClock([this] { return now; });
        c->registerFolderChooser([this](QWidget *, const QString &) { return folderAnswer; });
        c->registerTextAsker([this](QWidget *, const QString &, const QString &, const QString &, bool *ok) {
            *ok = !textAnswers.isEmpty();
            return *ok ? textAnswers.takeFirst() : QString();
        });
        return c;
    }

    // A fresh window on the same data folder (the old one goes first).
    void open()
    {
        window.reset();
        window = std::make_unique<editor::EditorWindow>(dir.path(), context);
    }

    editor::EditorWindow &w() { return *window; }
};
