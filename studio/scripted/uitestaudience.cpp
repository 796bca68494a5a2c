// The scripted commands of the audience: comments, polls and what goes on
// air from them, the social chat window and the platforms' links, the
// captions, the live data sources and a sheet of the comment box's looks.
#include "studio/scripted/uitestcommands.h"

#include "studio/audience/audiencehub.h"
#include "studio/audience/datahub.h"
#include "studio/audience/datasource.h"
#include "studio/audience/socialchatwindow.h"
#include "studio/captions/captionhub.h"
#include "studio/ui/shell/mainwindow.h"
#include "studio/ui/workspace/toolwindowsarea.h"
#include "studio/ui/workspace/workspacearea.h"

#include <QDateTime>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>

namespace {

using Group = UiTestCommands::Group;

constexpr int kTabPictureMs = 600;
constexpr int kChatPictureMs = 700;
const QSize kSheet(1920, 1080);
const QSize kCell(480, 270);
constexpr int kCellsPerRow = 4;

// Selects a tab of the window's first tab widget, opens it and grabs it a moment later.
void tabPicture(MainWindow &w, QWidget *window, const QString &value)
{
    if (!window)
        return;
    const UiFields f(value);
    if (auto *tabs = window->findChild<QTabWidget *>())
        tabs->setCurrentIndex(f.number(0));
    showUiWindowPictureAfter(w, window, kTabPictureMs, f.rest(1));
}

CaptionHub *captions(MainWindow &w)
{
    // The hub is made with its window.
    w.toolWindows()->window(QStringLiteral("captions"));
    return w.findChild<CaptionHub *>();
}

void showOnAir(MainWindow &w, const QString &value)
{
    AudienceHub *hub = w.audienceHub();
    if (!hub)
        return;
    if (value == QLatin1String("comment"))
        hub->setAir(1, int(hub->comments().size()) - 1);
    else if (value == QLatin1String("poll"))
        hub->setAir(2);
    else if (value == QLatin1String("qr"))
        hub->setAir(3);
    else
        hub->takeOffAir();
}

void addDataSource(MainWindow &w, const QString &value)
{
    DataHub *data = w.workspace()->dataHub();
    if (!data)
        return;
    const UiFields f(value, QLatin1Char('|'));
    DataSource source;
    source.kind = f.number(0);
    source.name = f.text(1);
    source.address = f.text(2);
    source.mapping = f.text(3).replace(QLatin1Char(';'), QLatin1Char('\n'));
    data->appendSource(source);
    data->save();
    data->refresh(int(data->sources().size()) - 1);
}

// The social chat window's verbs; the first that matches applies.
void social(MainWindow &w, const QString &value)
{
    auto *window = qobject_cast<SocialChatWindow *>(w.toolWindows()->window(QStringLiteral("socialChat")));
    AudienceHub *hub = w.audienceHub();
    auto after = [&value](const char *verb, QString *rest) {
        if (!value.startsWith(QLatin1String(verb)))
            return false;
        *rest = value.mid(qsizetype(qstrlen(verb)));
        return true;
    };
    QString rest;
    if (after("open|", &rest)) {
        showUiWindowPictureAfter(w, window, kChatPictureMs, rest);
        return;
    }
    const struct
    {
        const char *verb;
        void (SocialChatWindow::*run)();
    } keys[] = {
        {"connect", &SocialChatWindow::connectFilled}, {"live", &SocialChatWindow::connectWithBroadcast},
        {"next", &SocialChatWindow::airNextQueued},    {"air", &SocialChatWindow::airSelected},
        {"queue", &SocialChatWindow::queueSelected},
    };
    for (const auto &key : keys)
        if (value == QLatin1String(key.verb)) {
            if (window)
                (window->*key.run)();
            return;
        }
    if (after("tab=", &rest)) {
        if (auto *tabs = window ? window->findChild<QTabWidget *>(QStringLiteral("socialPages")) : nullptr)
            tabs->setCurrentIndex(uiNumber(rest));
        return;
    }
    if (!hub)
        return;
    const struct
    {
        const char *verb;
        void (AudienceHub::*run)(const QString &);
    } links[] = {
        {"kick=", &AudienceHub::connectKick},         {"vkm=", &AudienceHub::connectVk},
        {"telegram=", &AudienceHub::connectTelegram}, {"discord=", &AudienceHub::setDiscordBot},
        {"vk=", &AudienceHub::connectVkVideo},        {"rumble=", &AudienceHub::connectRumble},
    };
    for (const auto &link : links)
        if (after(link.verb, &rest)) {
            (hub->*link.run)(rest);
            return;
        }
    if (value == QLatin1String("page"))
        hub->startAudiencePage();
    else if (after("blocked=", &rest))
        hub->setBlockedWords(rest.split(QLatin1Char(',')));
}

// The Audience window's "Add to the scene" of one built-in widget, clicked as the operator does.
void addWidget(MainWindow &w, const QString &value)
{
    QWidget *window = w.toolWindows()->window(QStringLiteral("audience"));
    if (!window)
        return;
    w.openToolWindow(window);
    if (auto *add = window->findChild<QPushButton *>(QStringLiteral("widgetAdd_") + value))
        add->click();
}

void chatLooks(MainWindow &, const QString &value)
{
    const AudienceComment greeting{1, QStringLiteral("Anahit Petrosyan"),
                                   QStringLiteral("Բարև ձեզ, սիրելի հեռուստադիտողներ։ Շնորհակալություն այսօրվա "
                                                  "հետաքրքիր եթերի համար")};
    const QList<AudienceComment> one{greeting};
    const QList<AudienceComment> four{
        greeting,
        {2, QStringLiteral("gamer_77"), QStringLiteral("Hello from Gyumri!")},
        {4, QStringLiteral("Olga"), QStringLiteral("Когда будет следующий выпуск?")},
        {7, QStringLiteral("Mariam"), QStringLiteral("Super")},
    };
    struct Cell
    {
        const QList<AudienceComment> *comments;
        int look;
        int place;
        int ageMs;
    };
    QList<Cell> cells;
    for (int c = 0; c <= 5; ++c)
        cells.append({&one, c, c % 3, 5000});
    for (int c = 6; c <= 12; ++c)
        cells.append({&one, (c - 5) % 6, c - 6, 5000});
    cells.append({&four, 0, 6, 5000});
    cells.append({&four, 1, 5, 5000});
    cells.append({&one, 5, 0, 180}); // still coming in

    QImage sheet(kSheet, QImage::Format_RGB32);
    sheet.fill(QColor(40, 60, 90));
    QPainter p(&sheet);
    p.setRenderHint(QPainter::Antialiasing);
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    for (int c = 0; c < cells.size(); ++c) {
        const QRect cell(QPoint(kCell.width() * (c % kCellsPerRow), kCell.height() * (c / kCellsPerRow)), kCell);
        p.fillRect(cell.adjusted(1, 1, -1, -1), QColor(60 + 7 * c, 80, 110));
        CgPage page = AudienceHub::chatPage(*cells[c].comments, cells[c].look, cells[c].place, -1);
        page.takenAt = now - cells[c].ageMs;
        p.save();
        p.setClipRect(cell);
        page.paint(&p, cell, now);
        p.restore();
    }
    p.end();
    saveUiPicture(sheet, value);
}

} // namespace

void addUiTestAudienceCommands(UiTestCommands &table)
{
    table.add(Group::Chained2, QStringLiteral("audiencecomment="), [](MainWindow &w, const QString &value) {
        const UiFields f(value, QLatin1Char('|'));
        if (AudienceHub *hub = w.audienceHub())
            hub->addComment(0, f.text(0), f.rest(1));
    });
    table.add(Group::Chained2, QStringLiteral("pollopen="), [](MainWindow &w, const QString &value) {
        const UiFields f(value, QLatin1Char('|'));
        QStringList options;
        for (int i = 1; i < f.count(); ++i)
            options.append(f.text(i));
        if (AudienceHub *hub = w.audienceHub())
            hub->openPoll(f.text(0), options);
    });
    table.add(Group::Chained2, QStringLiteral("pollvote="), [](MainWindow &w, const QString &value) {
        const UiFields f(value);
        if (AudienceHub *hub = w.audienceHub())
            hub->vote(f.number(0), f.rest(1));
    });
    table.add(Group::Chained2, QStringLiteral("audienceshow="), showOnAir);
    table.add(Group::Chained2, QStringLiteral("audiencepic="), [](MainWindow &w, const QString &value) {
        tabPicture(w, w.toolWindows()->window(QStringLiteral("audience")), value);
    });
    table.add(Group::Chained2, QStringLiteral("captionsline="), [](MainWindow &w, const QString &value) {
        if (CaptionHub *hub = captions(w))
            hub->addLine(value, QString());
    });
    table.add(Group::Chained2, QStringLiteral("captionsin="), [](MainWindow &w, const QString &value) {
        const UiFields f(value, QLatin1Char('|'));
        if (CaptionHub *hub = captions(w))
            hub->addLineIn(f.number(0), f.rest(1));
    });
    table.add(Group::Chained2, QStringLiteral("captionspic="), [](MainWindow &w, const QString &value) {
        tabPicture(w, w.toolWindows()->window(QStringLiteral("captions")), value);
    });
    table.add(Group::Chained2, QStringLiteral("datasrc="), addDataSource);
    table.add(Group::Chained2, QStringLiteral("audiencewidget="), addWidget);

    table.add(Group::Chained3, QStringLiteral("social="), social);
    table.add(Group::Chained3, QStringLiteral("chatlookpic="), chatLooks);
}
