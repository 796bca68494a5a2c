#pragma once

// A main window on a private data folder, with the questions it asks
// answered from a list and a clock the test moves.
#include "editor/model/editorcontext.h"
#include "editor/ui/editorwindow.h"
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
