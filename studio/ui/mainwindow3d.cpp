/*
 * Points the compositor's slide hooks at Slides; the lambdas capture nothing, so they do not
 * depend on the window staying alive.
 */
#include "studio/ui/mainwindow.h"

#include "studio/engine/compositorhooks.h"
#include "studio/graphics/studio3d/slides.h"

void MainWindow::installSlideHooks(CompositorHooks &hooks)
{
    hooks.slidesList = [](const QString &folder) { return Slides::list(folder); };
    // The place is copied field by field, in the order index, previous, since.
    hooks.slidesPosition = [](qint64 sourceId) {
        const SlidePlace place = Slides::position(sourceId);
        return SlidePosition{place.index, place.previous, place.since};
    };
    hooks.slidesElapsed = [] { return Slides::now(); };
    hooks.slidesImage = [](const QString &path) { return Slides::image(path); };
    hooks.slidesPrefetch = [](const QString &path) { Slides::prefetch(path); };
}
