// The newsroom section of the control panel: its keys, and the newsroom's
// objects made in their place among them.
#include "studio/ui/mainwindow.h"

#include "studio/newsroom/newsroom.h"
#include "studio/newsroom/newsroomwindow.h"
#include "studio/ui/contentarea.h"
#include "studio/ui/camerasarea.h"
#include "studio/ui/effectpackswindow.h"
#include "studio/ui/introsarea.h"
#include "studio/ui/newsroomlinkarea.h"
#include "studio/ui/studio3darea.h"
#include "studio/ui/remotearea.h"
#include "studio/ui/virtualcamerawindow.h"

#include <QGridLayout>
#include <QPushButton>

namespace {

constexpr int kKeyHeight = 34;
constexpr int kBreakingKeyHeight = 40;

} // namespace

// Adds the newsroom's keys to the control panel's grid, after build() and the remote's two
// callbacks. The lambdas fetch the newsroom and the windows at each request or click and hold only
// this, so a window may be made later than its key.
void MainWindow::buildNewsroom(QGridLayout *grid)
{
    m_newsroomLink->build();
    // Both callbacks use newsroom() as it is, so it must exist by the time the first remote
    // request comes in.
    m_remote->setNewsroomRemote({[this](const QString &by, const QString &action, const QJsonObject &request) {
                                     return m_newsroomLink->newsroom()->handleAction(by, action, request);
                                 },
                                 [this](const QString &station) {
                                     return m_newsroomLink->newsroom()->remoteState(station);
                                 }});

    // Makes one key and returns it for further styling. Its width stretches with the grid cell
    // while its height stays fixed. Positions are plain row and column numbers in a grid that
    // comes from the caller, here rows 13 to 15 and 18, so a new key needs a cell that is free in
    // the whole panel and not just among these.
    auto key = [this, grid](const QString &text, const char *name, const QString &tip, int row, int column, int span,
                            int height, std::function<void()> click) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(tip);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        b->setFixedHeight(height);
        grid->addWidget(b, row, column, 1, span);
        connect(b, &QPushButton::clicked, this, std::move(click));
        return b;
    };
    key(tr("Newsroom"), "newsroomKey",
        tr("Rundowns of stories, scripts and their approval, journalists, headlines, the video archive, the prompter "
           "and MOS"),
        13, 1, 1, kKeyHeight, [this] { openToolWindow(m_newsroomLink->newsroomWindow()); });
    // The camera window is made after the control panel: looked up at the click.
    key(tr("Virtual camera"), "vcamKey",
        tr("Zoom in and out, aim and move smoothly between shots of a virtual set or green screen scene"), 14, 0, 1,
        kKeyHeight, [this] { openToolWindow(m_cameras->virtualCameraWindow()); });
    key(tr("3D studio"), "studio3DKey",
        tr("A real 3D studio: its cameras, screens that show a scene, and the people from green screen standing in it"),
        14, 1, 1, kKeyHeight, [this] { m_studio3DArea->openStudio3DWindow(); });
    key(tr("Effect packs"), "effectPacksKey",
        tr("JORV effect packs (.jvpxf) and JORV Marketplace: put a ready colour and green screen on the scene in "
           "Preview"),
        15, 0, 1, kKeyHeight, [this] { openToolWindow(m_content->effectPacksWindow()); });
    key(tr("JORV Marketplace"), "marketplaceKey",
        tr("The shop of effect packs, the same as in JORV Editor; what you get there is in Effect packs"), 15, 1, 1,
        kKeyHeight, [this] {
            // openMarketplace is a callback that may be unset, and then the click does nothing.
            // When it is set and returns false, the reason it left in why is shown to the user.
            EffectPacksWindow *packs = m_content->effectPacksWindow();
            QString why;
            if (packs->openMarketplace && !packs->openMarketplace(&why))
                m_content->tellContent(false, tr("JORV Marketplace"), why);
        });
    // Spans both columns and stands 40 pixels high against 34 for the others. The key keeps no
    // state of its own: the press that opens onto the picture goes to the same pressBreakingNews
    // as the first.
    QPushButton *breaking =
        key(tr("BREAKING"), "breakingKey",
            tr("Puts the Breaking news card on air at once; press again to open onto the live picture. To change its "
               "words, colours, logo or music, make a Breaking news intro in Intro / Outro."),
            18, 0, 2, kBreakingKeyHeight, [this] { m_intros->pressBreakingNews(); });
    // The rules select by #breakingKey, the object name given above; renaming one without the
    // other loses the red look.
    breaking->setStyleSheet(QStringLiteral(
        "QPushButton#breakingKey{background:qlineargradient(x1:0,y1:0,x2:0,y2:1,stop:0 #e0323c,stop:1 "
        "#a8121c);color:white;font-weight:800;letter-spacing:2px;border:1px solid "
        "#ff6a70;border-radius:3px;}QPushButton#breakingKey:hover{background:qlineargradient(x1:0,y1:0,x2:0,y2:1,stop:"
        "0 #f04650,stop:1 #b81822);}QPushButton#breakingKey:pressed{background:#8e0f18;}"));
}
