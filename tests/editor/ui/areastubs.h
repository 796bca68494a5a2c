#pragma once

// What an area stands on in its own test: a data folder, a widget standing
// for the window, a context, the settings file, and the undo and files areas
// with stub host callbacks (the undo area's notices are kept).
#include "editor/model/editorcontext.h"
#include "editor/ui/shell/filesarea.h"
#include "editor/ui/shell/undoarea.h"
#include "tests/support/tempdatadir.h"

#include <QSettings>
#include <QStringList>
#include <QWidget>

#include <memory>

struct AreaStubs
{
    testsupport::TempDataDir dir;
    QWidget window;
    QStringList notices;
    std::shared_ptr<editor::EditorContext> context = std::make_shared<editor::EditorContext>();
    QSettings settings{dir.filePath(QStringLiteral("editor.ini")), QSettings::IniFormat};
    editor::UndoArea undo{editor::UndoArea::Services{context.get()},
                          editor::UndoArea::Host{[] { return true; }, [](bool) {}, [] {},
                                                 [this](const QString &text) { notices.append(text); },
                                                 [](const QString &) {}}};
    editor::FilesArea files{editor::FilesArea::Services{nullptr, context.get(), &settings, &undo, dir.path()},
                            editor::FilesArea::Host{}};
};
