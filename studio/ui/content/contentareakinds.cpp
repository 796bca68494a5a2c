// Sources added by kind, each starting with the kind's defaults, and the sources window's keys that add them.
#include "studio/ui/content/contentarea.h"

#include "studio/app/database.h"
#include "studio/graphics/titles/titlelook.h"
#include "studio/sources/sourceids.h"
#include "studio/ui/content/sourceswindow.h"
#include "studio/ui/widgets/sourceformsection.h"
#include "studio/ui/widgets/sourcelooks.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>

namespace {

// Counts the files left after the unplayable ones are dropped.
constexpr int kSoundFilesAtOnce = 6;
constexpr int kMultiSceneMax = 4;
constexpr int kSoundLimitMessageMs = 8000;
constexpr int kGeneralPage = 0;
constexpr int kVideoPage = 5;
constexpr char kDefaultQrAddress[] = "https://example.org";

// How a new source of a kind that asks nothing starts, beyond the record's defaults.
struct NewSourceRule
{
    SourceKind kind;
    std::function<void(Source &)> fill;
};

// The list is built once, on the first call, but each fill runs anew for every source, so the
// screen and the window titles are those of the moment of adding.
const QList<NewSourceRule> &newSourceRules()
{
    static const QList<NewSourceRule> rules = {
        {SourceKind::Text,
         [](Source &s) {
             s.text = QStringLiteral("Text");
             s.rect = QRectF(0.1, 0.4, 0.8, 0.2);
         }},
        {SourceKind::Screen,
         [](Source &s) {
             // Without a primary screen the path is left as it was and the source is still added.
             if (const QScreen *screen = QGuiApplication::primaryScreen())
                 s.path = screenId(screen);
         }},
        {SourceKind::Network, [](Source &s) { s.name = QStringLiteral("IP camera"); }},
        {SourceKind::WebPage, [](Source &s) { s.name = QStringLiteral("Browser"); }},
        {SourceKind::Clock,
         [](Source &s) {
             s.name = QStringLiteral("Clock");
             s.text = QStringLiteral("HH:mm");
             s.color = QColor(0, 0, 0, 170);
             // Rectangles are fractions of the picture: 0.86 + 0.11 ends at 0.97, which leaves 3%
             // free at the right edge.
             s.rect = QRectF(0.86, 0.04, 0.11, 0.07);
         }},
        {SourceKind::ProgramWindow,
         [](Source &s) {
             s.name = QStringLiteral("Program window");
             const QStringList titles = capturableWindowTitles();
             // The first window listed is only a starting choice; with none open the source is
             // added with an empty path.
             s.path = titles.isEmpty() ? QString() : titles.first();
         }},
        {SourceKind::NameTitle,
         [](Source &s) {
             TitleLook look;
             look.name = QStringLiteral("Name Surname");
             look.title = QStringLiteral("Title or position");
             s.name = QStringLiteral("Name title");
             // Name and title share the text field, one per line, while the look itself is kept as
             // a key in the path. A look without a title gives a single line.
             s.text = look.title.isEmpty() ? look.name : look.name + QLatin1Char('\n') + look.title;
             s.path = look.key();
             s.color = look.accent;
             s.rect = QRectF(0.05, 0.77, 0.9, 0.13);
         }},
        {SourceKind::Subtitles,
         [](Source &s) {
             s.name = QStringLiteral("Subtitles");
             s.path = subtitleLookKey(QString(), 0, 5, QColor(Qt::white).name());
             s.fontPct = 5;
         }},
        {SourceKind::Weather,
         [](Source &s) {
             s.name = QStringLiteral("Weather");
             s.path = WeatherBoard::makeDefault().toJson();
         }},
        {SourceKind::QrCode,
         [](Source &s) {
             s.name = QStringLiteral("QR code");
             s.text = QLatin1String(kDefaultQrAddress);
             s.color = Qt::black;
             // The height is the width times 16/9, which makes the code square in a 16:9 picture:
             // at 1920 x 1080 both sides come to 192 pixels.
             s.rect = QRectF(0.87, 0.72, 0.1, 0.17777777777777778);
         }},
    };
    return rules;
}

} // namespace

// Makes one source in three steps: a kind in the asking table runs its question, any other kind
// takes its rule from newSourceRules, and the record is then stored. A kind found in neither table
// is still added, with the general name and the record's defaults. Without a selected scene
// nothing happens.
void ContentArea::addSource(int kind)
{
    const Scene *scene = m_host.selectedScene();
    if (!scene)
        return;
    const qint64 sceneId = scene->id;
    Source s;
    s.kind = kind;
    // Kinds without a name of their own in the table below.
    s.name = tr("New source");

    // The kinds that ask first; each says whether the source is then added,
    // or the operation ends (cancelled, or it added its own sources).
    enum class Next { Add, End };
    using Ask = Next (*)(ContentArea &, Source &, qint64 sceneId);
    // The entries are plain function pointers and can capture nothing, so the area, the source to
    // fill and the scene's id are passed in.
    static const std::pair<SourceKind, Ask> asking[] = {
        {SourceKind::Image,
         [](ContentArea &w, Source &s, qint64) {
             const QString file =
                 w.askOpenFile(tr("Choose file"),
                               tr("Images and animations (*.png *.jpg *.jpeg *.bmp *.gif *.apng *.mov *.webm)"));
             if (file.isEmpty())
                 return Next::End;
             s.name = QFileInfo(file).completeBaseName();
             s.path = w.m_services.database->importMedia(file);
             return Next::Add;
         }},
        {SourceKind::VideoFile,
         [](ContentArea &w, Source &s, qint64) {
             const QString file = w.askOpenFile(tr("Choose file"), MediaFiles::chooserFilter(MediaFileKind::Video));
             if (file.isEmpty() || !w.takesChosenFile(file, MediaFileKind::Video))
                 return Next::End;
             s.name = QFileInfo(file).completeBaseName();
             s.path = file;
             return Next::Add;
         }},
        {SourceKind::Camera,
         [](ContentArea &w, Source &s, qint64) {
             // The system's default input is taken, else the first one listed. With no input at
             // all the camera is still added, with an empty path.
             const QList<VideoInputEntry> inputs = w.videoInputs();
             for (const VideoInputEntry &input : inputs)
                 if (input.isDefault)
                     s.path = input.id;
             if (s.path.isEmpty() && !inputs.isEmpty())
                 s.path = inputs.first().id;
             return Next::Add;
         }},
        {SourceKind::Slideshow,
         [](ContentArea &w, Source &s, qint64) {
             const QString folder = w.askFolder(tr("Choose the folder of pictures"));
             if (folder.isEmpty())
                 return Next::End;
             s.name = QDir(folder).dirName();
             s.path = folder;
             // The slides start changing by themselves, unlike those of addPresentation, which
             // stores "0" so that they change only by hand.
             s.text = QStringLiteral("5");
             return Next::Add;
         }},
        {SourceKind::SoundFile,
         [](ContentArea &w, Source &s, qint64 sceneId) {
             QStringList files = w.askOpenFiles(tr("Choose up to %1 sound files").arg(kSoundFilesAtOnce),
                                                MediaFiles::chooserFilter(MediaFileKind::Sound));
             // Refused files go before the limit is applied, so they use up none of the places: of
             // eight chosen files with one refused, seven remain and the first six are added.
             files.removeIf([&w](const QString &file) { return !w.takesChosenFile(file, MediaFileKind::Sound); });
             if (files.isEmpty())
                 return Next::End;
             if (files.size() > kSoundFilesAtOnce) {
                 w.m_host.showStatus(tr("Only the first %1 sound files were added.").arg(kSoundFilesAtOnce),
                                     kSoundLimitMessageMs);
                 files = files.mid(0, kSoundFilesAtOnce);
             }
             for (const QString &file : std::as_const(files)) {
                 Source sound;
                 sound.kind = s.kind;
                 sound.name = QFileInfo(file).completeBaseName();
                 sound.path = file;
                 w.m_services.database->addSource(sceneId, sound);
             }
             w.endAdding(kVideoPage);
             // The sounds are already stored and shown. Next::Add would put the unfilled s into
             // the scene as one source more.
             return Next::End;
         }},
        {SourceKind::SceneInScene,
         [](ContentArea &w, Source &s, qint64 sceneId) {
             QStringList ids;
             QString name;
             // Gathers the other scenes in list order: one for a plain request, up to four for a
             // multi-scene one. The scene itself is passed over, since it cannot show itself.
             for (const Scene &other : w.m_host.scenes()) {
                 if (other.id == sceneId)
                     continue;
                 if (ids.isEmpty())
                     name = other.name;
                 ids.append(QString::number(other.id));
                 if (!w.m_multiSceneRequest || ids.size() == kMultiSceneMax)
                     break;
             }
             if (ids.isEmpty()) {
                 w.tellContent(false, tr("Scene"), tr("Make another scene first: this one cannot show itself."));
                 return Next::End;
             }
             // The path is a comma-separated list of scene ids. With scenes 3, 5 and 8 and 5
             // selected, a plain request stores "3" and a multi-scene one "3,8".
             s.path = ids.join(QLatin1Char(','));
             s.name = w.m_multiSceneRequest ? QStringLiteral("Multi-Scene") : name;
             return Next::Add;
         }},
    };
    // Remembers that the kind had its question, so that the rules for kinds that ask nothing are
    // not searched for it.
    bool asked = false;
    for (const auto &[k, ask] : asking)
        if (int(k) == kind) {
            asked = true;
            if (ask(*this, s, sceneId) == Next::End)
                return;
        }
    if (!asked)
        for (const NewSourceRule &rule : newSourceRules())
            if (int(rule.kind) == kind)
                rule.fill(s);
    m_services.database->addSource(sceneId, s);
    // Sound files never come this far; their entry ends the operation and turns to the video page
    // itself.
    endAdding(kind == int(SourceKind::VideoFile) ? kVideoPage : kGeneralPage);
}

// Call it after the database has the new sources: the scenes are read again first, so that the
// panels and the page are drawn from a list that includes them.
void ContentArea::endAdding(int page)
{
    m_host.reloadScenes(0);
    m_host.refreshScenePanels(0);
    m_host.showSourcesPage(page);
}

// Call it once for a window. A second call would connect the signals again, and each key press
// would then add its source twice.
void ContentArea::wireSourcesWindow(SourcesWindow *window)
{
    connect(window, &SourcesWindow::addPresetRequested, this, &ContentArea::addSourcePreset);
    connect(window, &SourcesWindow::addRequested, this, &ContentArea::addSource);
}
