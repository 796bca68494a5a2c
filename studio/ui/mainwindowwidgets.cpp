#include "studio/ui/mainwindow.h"

#include "common/look.h"
#include "studio/app/database.h"
#include "studio/captions/captionhub.h"
#include "studio/captions/captionswindow.h"
#include "studio/control/controlwindow.h"
#include "studio/diagnostics/diagnosticswindow.h"
#include "studio/graphics/titleswindow.h"
#include "studio/newsroom/newsroomwindow.h"
#include "studio/ui/audioconsole.h"
#include "studio/ui/extrascreenwindow.h"
#include "studio/ui/gfxwindow.h"
#include "studio/ui/previewwidget.h"
#include "studio/ui/sourceswindow.h"

#include <QDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

// A tool window that lies this far inside no screen is pulled back.
constexpr int kOffScreenMarginX = 40;
constexpr int kOffScreenMarginY = 20;

} // namespace

QWidget *MainWindow::buildControlPanel()
{
    QBoxLayout *cardLayout = nullptr;
    QFrame *card = makeCard(tr("System"), &cardLayout);
    card->setObjectName(QStringLiteral("controlPanel"));
    auto *grid = new QGridLayout;
    grid->setSpacing(4);
    cardLayout->addLayout(grid);
    cardLayout->addStretch(1);

    // The tool windows the main window makes once and keeps hidden.
    m_controlWindow = new ControlWindow(m_database, this);
    auto *gfx = new GfxWindow(m_database, this);
    auto *titles = new TitlesWindow(this);
    titles->setObjectName(QStringLiteral("titlesWindow"));
    auto *captionHub = new CaptionHub(m_database, m_audio, this);
    auto *captions = new CaptionsWindow(captionHub, this);
    auto *newsroom = new NewsroomWindow(m_database, this);
    auto *diagnostics = new DiagnosticsWindow(this);

    int cell = 0;
    auto add = [&](const QString &text, const QString &tip, const std::function<void()> &click) {
        auto *b = new QPushButton(text, card);
        if (!tip.isEmpty())
            b->setToolTip(tip);
        connect(b, &QPushButton::clicked, this, click);
        grid->addWidget(b, cell / 2, cell % 2);
        ++cell;
        return b;
    };
    add(tr("Logo"), tr("What stays on top of the broadcast, whichever scene is on air"),
        [this] { openToolWindow(m_overlaysDialog); });
    for (int number : {2, 3}) {
        auto *screen = new ExtraScreenWindow(number);
        m_extraScreens.append(screen);
        QPushButton *key = add(tr("Screen %1").arg(number), tr("Open a separate window that can be moved to another monitor"),
                               [] {});
        key->setCheckable(true);
        m_extraScreenButtons.append(key);
        connect(key, &QPushButton::toggled, this, [this, screen](bool on) {
            if (on)
                openToolWindow(screen);
            else
                screen->hide();
            requestSave();
        });
        connect(screen, &ExtraScreenWindow::closed, key, [key] { key->setChecked(false); });
    }
    add(tr("Audio Console"),
        tr("The full studio desk: every channel's trim, gate, EQ, dynamics and pan, and the master section"),
        [this] { m_console->openChannel(QStringLiteral("master")); });
    add(tr("Sources"), QString(), [this] {
        m_sourcesWindow->showPage(0);
        openToolWindow(m_sourcesWindow);
    });
    add(tr("GFX"), QString(), [this, gfx] { openToolWindow(gfx); });
    add(tr("Titles"), QString(), [this, titles] { openToolWindow(titles); });
    add(tr("Captions"), QString(), [this, captions] { openToolWindow(captions); });
    add(tr("Newsroom"), QString(), [this, newsroom] { openToolWindow(newsroom); });
    add(tr("Control"), QString(), [this] { openToolWindow(m_controlWindow); });
    add(tr("Diagnostics"), QString(), [this, diagnostics] { openToolWindow(diagnostics); });
    return card;
}

QWidget *MainWindow::buildMonitors()
{
    auto *monitors = makeSplitter(Qt::Horizontal, QStringLiteral("monitors5"));
    m_previewMonitor = new PreviewWidget;
    m_previewMonitor->setObjectName(QStringLiteral("previewMonitor"));
    m_programMonitor = new PreviewWidget;
    m_programMonitor->setObjectName(QStringLiteral("programMonitor"));
    monitors->addWidget(m_previewMonitor);
    monitors->addWidget(m_programMonitor);
    return monitors;
}

void MainWindow::openToolWindow(QWidget *window)
{
    if (!window)
        return;
    if (window->isMinimized())
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    const QRect frame = window->frameGeometry().adjusted(kOffScreenMarginX, kOffScreenMarginY, -kOffScreenMarginX,
                                                         -kOffScreenMarginY);
    bool onScreen = false;
    for (const QScreen *screen : QGuiApplication::screens())
        onScreen = onScreen || frame.intersects(screen->availableGeometry());
    if (!onScreen) {
        QRect g = window->frameGeometry();
        g.moveCenter(frameGeometry().center());
        window->move(g.topLeft());
    }
    window->raise();
    window->activateWindow();
}

bool MainWindow::confirmDelete(QWidget *parent, const QString &title, const QString &question)
{
    QDialog dialog(parent, Qt::Dialog | Qt::FramelessWindowHint);
    dialog.setObjectName(QStringLiteral("deleteQuestion"));
    dialog.setModal(true);
    const QColor red(0xe8, 0x20, 0x2e);
    dialog.setStyleSheet(
        QStringLiteral(
            "QDialog#deleteQuestion { background: %1; border: 1px solid %2; border-top: 3px solid %3; }"
            "QLabel#deleteTitle { color: %3; }QLabel#deleteText { color: %4; }"
            "QPushButton { min-width: 110px; min-height: 32px; border-radius: 4px; padding: 0 14px; }"
            "QPushButton#deleteYes { background: %3; color: white; border: none; font-weight: 600; }"
            "QPushButton#deleteYes:hover { background: %5; }"
            "QPushButton#deleteNo { background: %6; color: %4; border: 1px solid %2; }"
            "QPushButton#deleteNo:hover { border-color: %7; }")
            .arg(QColor(0x0d, 0x0d, 0x0f).name(), LookColors::line.name(), red.name(), LookColors::text.name(),
                 red.lighter(120).name(), LookColors::raised.name(), LookColors::muted.name()));
    auto *layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(22, 16, 22, 18);
    layout->setSpacing(12);
    auto *titleLabel = new QLabel(title.toUpper(), &dialog);
    titleLabel->setObjectName(QStringLiteral("deleteTitle"));
    titleLabel->setFont(uiFont(12, 700, 1.5));
    auto *text = new QLabel(question, &dialog);
    text->setObjectName(QStringLiteral("deleteText"));
    text->setWordWrap(true);
    text->setFont(uiFont(15, 500));
    text->setMinimumWidth(380);
    auto *no = new QPushButton(QCoreApplication::translate("MainWindow", "Cancel"), &dialog);
    no->setObjectName(QStringLiteral("deleteNo"));
    no->setAutoDefault(false);
    auto *yes = new QPushButton(QCoreApplication::translate("MainWindow", "Delete"), &dialog);
    yes->setObjectName(QStringLiteral("deleteYes"));
    yes->setDefault(true);
    QObject::connect(no, &QPushButton::clicked, &dialog, &QDialog::reject);
    QObject::connect(yes, &QPushButton::clicked, &dialog, &QDialog::accept);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(no);
    row->addWidget(yes);
    layout->addWidget(titleLabel);
    layout->addWidget(text);
    layout->addSpacing(4);
    layout->addLayout(row);
    return dialog.exec() == QDialog::Accepted;
}
