/*
 * Builds the Settings window as a list of page titles beside a stack of pages, and runs it
 * modally. There is no OK or Cancel: a control passes its change to the host, to the host's
 * settings object or to both as soon as it is used. The handlers hold references to these two, so
 * the host and its settings object must outlive the window. List rows and stacked pages are paired
 * by position alone, and choosing the opening page relies on that too.
 */
#include "editor/ui/help/settingswindow.h"

#include "common/look.h"
#include "editor/app/performancesettings.h"
#include "editor/catalog/namedicons.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QStackedWidget>

#include <functional>

namespace editor {

namespace {

// Free functions have no tr() of their own, so the texts here are looked up under the editor
// window's translation context. A text translated under another context would show up
// untranslated.
QString tr(const char *text)
{
    return QCoreApplication::translate("editor::EditorWindow", text);
}

// The result is handed on as it comes; the caller takes an empty string to mean that nothing was
// chosen, which is also what the system's dialog returns on cancel.
QString chooseFolder(const EditorContext &context, QWidget *parent, const QString &caption)
{
    if (const FolderChooser &chooser = context.folderChooser())
        return chooser(parent, caption);
    return QFileDialog::getExistingDirectory(parent, caption, QString(), QFileDialog::ShowDirsOnly);
}

QLabel *note(const QString &text)
{
    auto *label = new QLabel(text);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(LookColors::muted.name()));
    return label;
}

// The action is copied into the connection and lives as long as the button, well after the
// building function has returned. It must therefore not refer to that function's local variables;
// the callers capture only the host, itself a reference.
void actionRow(QVBoxLayout *page, const QString &button, const QString &description, std::function<void()> action)
{
    auto *row = new QHBoxLayout;
    auto *b = new QPushButton(button);
    b->setMinimumWidth(240);
    QObject::connect(b, &QPushButton::clicked, b, [action] { action(); });
    row->addWidget(b);
    row->addWidget(note(description), 1);
    page->addLayout(row);
}

// The state is set before the caller connects to toggled, so filling in the stored value does not
// run the handler and write it straight back.
QCheckBox *checkBox(const char *name, const QString &text, bool on)
{
    auto *box = new QCheckBox(text);
    box->setObjectName(QString::fromLatin1(name));
    box->setChecked(on);
    return box;
}

} // namespace

// The window is returned unshown and belongs to the caller, though its parent would delete it too.
// The control values are read from the host and the settings object here, once, so later changes
// made elsewhere are not followed.
QDialog *buildSettingsWindow(SettingsHost &host, const QString &pageId, std::shared_ptr<const EditorContext> context)
{
    if (!context)
        context = EditorContext::empty();
    QSettings &ini = host.editorSettings();
    auto *window = new QDialog(host.settingsParent());
    window->setObjectName(QStringLiteral("settingsWindow"));
    window->setWindowTitle(tr("Settings"));
    window->resize(860, 560);

    auto *frame = new QHBoxLayout(window);
    frame->setContentsMargins(14, 14, 14, 14);
    frame->setSpacing(14);
    auto *pages = new QListWidget;
    pages->setObjectName(QStringLiteral("settingsPages"));
    pages->setFixedWidth(220);
    pages->setIconSize(QSize(18, 18));
    frame->addWidget(pages);
    auto *stack = new QStackedWidget;
    frame->addWidget(stack, 1);
    // Row number and stack index are the same number, so this one connection does all the page
    // switching. Adding a row or a page anywhere but in addPage would shift the pairs.
    QObject::connect(pages, &QListWidget::currentRowChanged, stack, &QStackedWidget::setCurrentIndex);

    // Adds a list row and a stacked page together and returns the page's layout for the caller to
    // fill. The id goes into the row's user data, where the search at the end finds it. Capturing
    // by reference is fine, as the lambda is called only while this function runs.
    auto addPage = [&](const char *id, const QString &title, const char *icon) {
        auto *item = new QListWidgetItem(namedIcon(QString::fromLatin1(icon)), title, pages);
        item->setData(Qt::UserRole, QString::fromLatin1(id));
        auto *page = new QWidget;
        auto *box = new QVBoxLayout(page);
        box->setContentsMargins(4, 0, 4, 0);
        box->setSpacing(10);
        auto *heading = new QLabel(title);
        heading->setFont(uiFont(20, 600));
        box->addWidget(heading);
        stack->addWidget(page);
        return box;
    };

    // General
    QVBoxLayout *general = addPage("general", tr("General"), "preset");
    auto *form = new QFormLayout;
    auto *language = new QComboBox;
    language->setObjectName(QStringLiteral("settingsLanguage"));
    language->addItem(QStringLiteral("Հայերեն"), QStringLiteral("hy"));
    language->addItem(QStringLiteral("Русский"), QStringLiteral("ru"));
    language->addItem(QStringLiteral("English"), QStringLiteral("en"));
    // Without a saved language the application's "uiLanguage" property decides; a code that is not
    // in the list leaves the first entry selected.
    const QString current = ini.value(QStringLiteral("language"), qApp->property("uiLanguage")).toString();
    const int found = language->findData(current);
    if (found >= 0)
        language->setCurrentIndex(found);
    // activated is sent only for a choice made by the user, so the setCurrentIndex above does not
    // set the language again.
    QObject::connect(language, &QComboBox::activated, window,
                     [&host, language](int index) { host.setLanguage(language->itemData(index).toString()); });
    form->addRow(tr("Language"), language);

    auto *teamName = new QLineEdit(host.hasTeam() ? host.teamUser() : QString());
    teamName->setObjectName(QStringLiteral("settingsTeamName"));
    teamName->setPlaceholderText(tr("Your name in comments and team work"));
    // Runs on Enter or when the field loses focus, not on every key. The team is asked for again
    // here, as it may have come or gone since the window was built; a blank name is ignored and
    // the stored one stays.
    QObject::connect(teamName, &QLineEdit::editingFinished, window, [&host, &ini, teamName] {
        const QString name = teamName->text().trimmed();
        if (!host.hasTeam() || name.isEmpty())
            return;
        // What is saved is the name the host returns, which may differ from the one typed.
        ini.setValue(QStringLiteral("team/name"), host.setTeamUser(name));
    });
    form->addRow(tr("Your name"), teamName);
    general->addLayout(form);

    QCheckBox *notify = checkBox("settingsNotify", tr("Tell me when an export is finished"),
                                 ini.value(QStringLiteral("render/notify"), true).toBool());
    QObject::connect(notify, &QCheckBox::toggled, window,
                     [&ini](bool on) { ini.setValue(QStringLiteral("render/notify"), on); });
    general->addWidget(notify);
    general->addWidget(note(tr("A new language is used from the next start.")));
    general->addStretch();

    // Montage and monitors
    QVBoxLayout *editing = addPage("editing", tr("Montage and monitors"), "montage");
    QCheckBox *magnetic = checkBox("settingsMagnetic", tr("Magnetic timeline: gaps close by themselves"), host.isMagnetic());
    // The command carries no on or off, so it is run only when the box and the timeline disagree.
    // Without the test, a toggle that already matches would run it once more.
    QObject::connect(magnetic, &QCheckBox::toggled, window, [&host](bool on) {
        if (on != host.isMagnetic())
            host.runCommand(QStringLiteral("magnetic"));
    });
    editing->addWidget(magnetic);
    QCheckBox *proxies = checkBox("settingsProxies", tr("Play proxies where there are some"),
                                  ini.value(QStringLiteral("proxies/use"), true).toBool());
    // The key above the timeline is set together with the mode, so that both show the same state.
    QObject::connect(proxies, &QCheckBox::toggled, window, [&host](bool on) {
        host.setProxyKeyChecked(on);
        host.setUseProxies(on, true);
    });
    editing->addWidget(proxies);
    QCheckBox *frames = checkBox("settingsFrames", tr("Frames strip beside the Program monitor"),
                                 ini.value(QStringLiteral("monitor/frameStrip"), false).toBool());
    // The host call changes the monitor now; the ini value is what this box reads when the window
    // is next built. Both are needed, and the motion path below works in the same way.
    QObject::connect(frames, &QCheckBox::toggled, window, [&host, &ini](bool on) {
        host.setFrameStripChecked(on);
        ini.setValue(QStringLiteral("monitor/frameStrip"), on);
    });
    editing->addWidget(frames);
    QCheckBox *motionPath = checkBox("settingsMotionPath", tr("Show the motion path on the monitor"),
                                     ini.value(QStringLiteral("monitor/motionPath"), true).toBool());
    QObject::connect(motionPath, &QCheckBox::toggled, window, [&host, &ini](bool on) {
        host.setShowMotionPath(on);
        ini.setValue(QStringLiteral("monitor/motionPath"), on);
    });
    editing->addWidget(motionPath);
    actionRow(editing, tr("Keyboard shortcuts..."),
              tr("Every command and its keys, on a drawn keyboard; keys can be saved and taken to another computer"),
              [&host] { host.saveKeyboardShortcuts(); });
    editing->addStretch();

    // Performance
    QVBoxLayout *performance = addPage("performance", tr("Performance"), "fit");
    // A snapshot for the summary line, which is written once. What is changed through the button
    // below appears here when the window is built again.
    const PerformanceSettings perf = context->performance().settings();
    const QString onText = tr("on"), offText = tr("off");
    // The five texts go in with one arg() call, which takes only strings, hence the
    // QString::number. A playback scale of 1 reads as full size, 4 as "1/4".
    performance->addWidget(note(tr("Decoding: %1 · playback at %2 · disk cache %3 (up to %4 GB) · background render %5")
                                    .arg(perf.decode,
                                         perf.playbackScale == 1 ? tr("full size") : QStringLiteral("1/%1").arg(perf.playbackScale),
                                         perf.diskCache ? onText : offText, QString::number(perf.diskCacheGb),
                                         perf.backgroundRender ? onText : offText)));
    actionRow(performance, tr("Performance settings..."),
              tr("Graphics card, processor threads, memory, the caches and smart render"),
              [&host] { host.savePerformanceSettings(); });
    actionRow(performance, tr("System requirements..."), tr("What the machine needs, and how this one measures up"),
              [&host] { host.showSystemRequirements(); });
    performance->addStretch();

    // Sound
    QVBoxLayout *sound = addPage("sound", tr("Sound"), "audioTrack");
    sound->addWidget(note(tr("Folders searched for LADSPA and LV2 sound plug-ins, besides the usual ones:")));
    auto *vst = new QListWidget;
    vst->setObjectName(QStringLiteral("settingsVst3"));
    // The list widget is the working copy of this key, and the key has to keep its name for
    // folders already saved to be found.
    vst->addItems(ini.value(QStringLiteral("vst3/folders")).toStringList());
    sound->addWidget(vst, 1);
    // Rewrites the whole key from the list, so it must run after each change to it. Both button
    // handlers keep their own copy of this lambda, which is why it holds the list by pointer value
    // and not by reference to a local.
    auto storeFolders = [&ini, vst] {
        QStringList folders;
        for (int i = 0; i < vst->count(); ++i)
            folders.append(vst->item(i)->text());
        ini.setValue(QStringLiteral("vst3/folders"), folders);
    };
    auto *vstButtons = new QHBoxLayout;
    auto *addFolder = new QPushButton(namedIcon(QStringLiteral("folder")), tr("Add a folder..."));
    auto *removeFolder = new QPushButton(namedIcon(QStringLiteral("trash")), tr("Remove"));
    // Holding the shared pointer keeps the context alive for as long as the button can be clicked,
    // even if the caller has let go of it.
    QObject::connect(addFolder, &QPushButton::clicked, window, [window, vst, storeFolders, context] {
        const QString chosen = chooseFolder(*context, window, tr("Plug-in folder (LADSPA, LV2)"));
        if (chosen.isEmpty())
            return;
        // Converted before the comparison, because the list holds paths in this form. The match is
        // exact: a folder already listed is skipped silently, but a difference in letter case
        // counts as another folder.
        const QString path = QDir::toNativeSeparators(chosen);
        for (int i = 0; i < vst->count(); ++i)
            if (vst->item(i)->text() == path)
                return;
        vst->addItem(path);
        storeFolders();
    });
    QObject::connect(removeFolder, &QPushButton::clicked, window, [vst, storeFolders] {
        // Deleting an item also takes it out of the list. With nothing selected currentItem() is
        // null, the delete does nothing, and the same folders are written again.
        delete vst->currentItem();
        storeFolders();
    });
    vstButtons->addWidget(addFolder);
    vstButtons->addWidget(removeFolder);
    vstButtons->addStretch();
    sound->addLayout(vstButtons);

    // Windows
    QVBoxLayout *windows = addPage("windows", tr("Windows"), "fit");
    actionRow(windows, tr("Close every window"), tr("Only the Program monitor and the timeline stay, as when the program starts"),
              [&host] { host.standardLayout(); });
    actionRow(windows, tr("Put every window back in its place"), tr("Every window open, each in its usual place and size"),
              [&host] { host.editingLayout(); });
    windows->addStretch();

    // Updates
    QVBoxLayout *updates = addPage("updates", tr("Updates"), "import");
    actionRow(updates, tr("Check for updates..."), tr("Looks for a new version of JORV Editor"),
              [&host] { host.updatesAvailable(); });
    updates->addStretch();

    // Selected first, so that an id without a match simply leaves the window on this page.
    pages->setCurrentRow(0);
    // For "sound" the rows general, editing and performance are passed over, row 3 matches, and
    // selecting it brings up stacked page 3 through the connection made above.
    for (int i = 0; i < pages->count(); ++i) {
        if (pages->item(i)->data(Qt::UserRole).toString() == pageId) {
            pages->setCurrentRow(i);
            break;
        }
    }
    return window;
}

// Returns only after the window has been closed. The result of exec() is not looked at, since each
// change has already taken effect however the window is closed.
void showSettingsWindow(SettingsHost &host, const QString &page, std::shared_ptr<const EditorContext> context)
{
    QDialog *window = buildSettingsWindow(host, page, std::move(context));
    // The host has the pointer while the window runs and loses it again before the delete, so it
    // is not left with a pointer to a destroyed window. Keep this order.
    host.setOpenSettingsWindow(window);
    window->exec();
    host.setOpenSettingsWindow(nullptr);
    delete window;
}

} // namespace editor
