#pragma once

// The export's own windows opened as a user opens them: the render queue,
// or the Export dialog over a timeline with a clip on it.
#include "editor/export/renderdialog.h"
#include "editor/export/renderqueuewindow.h"
#include "editor/ui/export/exportarea.h"
#include "tests/editor/ui/windowfixture.h"
#include "tests/support/loadbound.h"
#include "tests/support/projectbuilder.h"
#include "tests/support/settled.h"

#include <QApplication>
#include <QTabWidget>
#include <QTest>

// "render queue" or "export"; null when it did not show.
inline QWidget *openExportWindow(WindowFixture &f, const QString &what)
{
    QWidget *window = nullptr;
    if (what == QLatin1String("render queue")) {
        f.w().exportArea()->showRenderQueue();
        window = f.w().exportArea()->renderQueueWindow();
    } else if (what == QLatin1String("export")) {
        editor::Project p;
        const int32_t m = testsupport::addFile(p, 400);
        testsupport::put(p, m, testsupport::V1, 0, 100);
        f.w().undoArea()->commit(p, QStringLiteral("Place"));
        f.w().exportArea()->openRenderDialog(QString());
        (void)QTest::qWaitFor([&] { return (window = QApplication::activeModalWidget()) != nullptr; },
                              testsupport::boundUnderLoad(10000));
    }
    return window && QTest::qWaitForWindowExposed(window) ? window : nullptr;
}

// Shows each of the Export dialog's tabs in turn (the queue has one page) and
// looks at the window once it stands still; the page's number is given.
template <typename Look>
void onEachPage(QWidget *window, Look look)
{
    auto *dialog = qobject_cast<editor::RenderDialog *>(window);
    for (int tab = 0; tab < (dialog ? dialog->tabs()->count() : 1); ++tab) {
        if (dialog)
            dialog->showTab(tab);
        testsupport::settledWindow(*window);
        look(tab);
    }
}
