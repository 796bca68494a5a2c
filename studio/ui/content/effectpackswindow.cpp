/*
 * Lists the effect packs the studio can find, shows what each one offers and puts the chosen one
 * on a scene through a callback set from outside. The list rows and m_packs run in parallel, so a
 * row number is valid for both; refresh rebuilds the two together and keeps the selection by path.
 * Selecting a row updates the description and the apply button, and the other ways of applying a
 * pack go through that button. Adding a file imports it, refreshes and then selects the new pack.
 * Outcomes appear in the status line and not in message boxes.
 */
#include "studio/ui/content/effectpackswindow.h"

#include "common/look.h"
#include "common/outsidetext.h"
#include "studio/model/studiocontext.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QVBoxLayout>

namespace {

// The presence of any one of these in a pack's fx is enough for showPackInfo to mention movement
// and picture effects, once.
const char *const kEditorFxKeys[] = {"posX", "posY", "scale", "rotation", "opacity",
                                     "blur", "glow", "rotX",  "rotY",     "posZ"};

// A file that cannot be opened gives an empty array, which never equals the digest of a readable
// file.
QByteArray fileHash(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&f);
    return hash.result();
}

} // namespace

EffectPacksWindow::EffectPacksWindow(const StudioContext &context, QWidget *parent)
    : QDialog(parent, Qt::Window),
      m_context(context)
{
    setObjectName(QStringLiteral("effectPacksWindow"));
    setWindowTitle(tr("JORV effect packs"));
    resize(760, 560);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 14, 14, 14);
    layout->setSpacing(10);
    auto *intro =
        new QLabel(tr("Effect packs (.jvpxf) made in JORV Editor or bought in JORV Marketplace. Choose one and "
                      "put it on the scene in Preview: its colour goes to the scene, its green screen to the "
                      "scene's cameras and videos."),
                   this);
    intro->setWordWrap(true);
    layout->addWidget(intro);

    auto *middle = new QHBoxLayout;
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("effectPacksList"));
    middle->addWidget(m_list, 3);
    auto *side = new QVBoxLayout;
    m_info = new QLabel(this);
    m_info->setObjectName(QStringLiteral("effectPacksInfo"));
    m_info->setWordWrap(true);
    m_info->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_info->setMinimumWidth(260);
    m_info->setTextFormat(Qt::RichText);
    side->addWidget(m_info, 1);
    m_apply = new QPushButton(tr("Put it on the scene in Preview"), this);
    m_apply->setObjectName(QStringLiteral("effectPacksApply"));
    m_apply->setMinimumHeight(38);
    m_apply->setFont(uiFont(13, 600));
    side->addWidget(m_apply);
    middle->addLayout(side, 2);
    layout->addLayout(middle, 1);

    auto *buttons = new QHBoxLayout;
    auto *market = new QPushButton(tr("JORV Marketplace..."), this);
    market->setObjectName(QStringLiteral("effectPacksMarketplace"));
    market->setToolTip(tr("The same shop as in JORV Editor: what you get there appears here too"));
    auto *add = new QPushButton(tr("Add .jvpxf from the computer..."), this);
    add->setObjectName(QStringLiteral("effectPacksAdd"));
    auto *again = new QPushButton(tr("Refresh"), this);
    again->setObjectName(QStringLiteral("effectPacksRefresh"));
    buttons->addWidget(market);
    buttons->addWidget(add);
    buttons->addStretch(1);
    buttons->addWidget(again);
    layout->addLayout(buttons);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("effectPacksStatus"));
    m_status->setWordWrap(true);
    layout->addWidget(m_status);
    auto *hint = new QLabel(tr("The studio uses a pack's colour and green screen. Its movement, look file and sound "
                               "are used in JORV Editor."),
                            this);
    hint->setObjectName(QStringLiteral("hint"));
    hint->setWordWrap(true);
    layout->addWidget(hint);

    connect(m_list, &QListWidget::currentRowChanged, this, &EffectPacksWindow::showPackInfo);
    // A double click presses the button instead of calling apply, so it does nothing while the
    // button is disabled.
    connect(m_list, &QListWidget::itemDoubleClicked, m_apply, &QPushButton::click);
    connect(m_apply, &QPushButton::clicked, this, &EffectPacksWindow::apply);
    connect(again, &QPushButton::clicked, this, &EffectPacksWindow::refresh);
    connect(add, &QPushButton::clicked, this, [this] {
        const QString file =
            QFileDialog::getOpenFileName(this, tr("Choose an effect pack"),
                                         QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
                                         tr("JORV effect packs (*.jvpxf)"));
        if (!file.isEmpty())
            addPackFile(file);
    });
    connect(market, &QPushButton::clicked, this, [this] {
        QString why;
        if (openMarketplace && openMarketplace(&why))
            showStatus(tr("JORV Marketplace is opening. What you get there appears in this list."), true);
        else
            showStatus(why, false);
    });
    // Fills the list already here, so that methods such as applyRow work before the window has
    // ever been shown.
    refresh();
}

// Packs can arrive while the window is closed, so the list is read again each time it is shown.
void EffectPacksWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    refresh();
}

// Gives -1 for anything that is not a pack. The check against m_packs matters when there are none,
// because the list then holds a row with an explanatory text.
int EffectPacksWindow::currentRow() const
{
    const int row = m_list->currentRow();
    return row >= 0 && row < m_packs.size() ? row : -1;
}

QString EffectPacksWindow::description() const
{
    return m_info->text();
}

QString EffectPacksWindow::status() const
{
    return m_status->text();
}

void EffectPacksWindow::refresh()
{
    // The selected path has to be read before m_packs is replaced. Row numbers cannot be kept,
    // since packs may have come or gone in between.
    const int was = currentRow();
    const QString kept = was >= 0 ? m_packs[was].path : QString();
    m_packs = studioEffectPacks(m_context);
    // Without the block, clearing and filling the list would call showPackInfo for each change of
    // row, while the list does not yet match m_packs. The call at the end replaces those signals.
    const QSignalBlocker block(m_list);
    m_list->clear();
    int current = -1;
    for (int i = 0; i < m_packs.size(); ++i) {
        const EffectPacks::Pack &p = m_packs[i];
        auto *item =
            new QListWidgetItem(p.author.isEmpty() ? p.name : QStringLiteral("%1 — %2").arg(p.name, p.author), m_list);
        item->setToolTip(QDir::toNativeSeparators(p.path));
        if (!kept.isEmpty() && p.path == kept)
            current = i;
    }
    if (m_packs.isEmpty())
        new QListWidgetItem(tr("No effect packs yet: get them in JORV Marketplace, save them in JORV Editor, or add a "
                               ".jvpxf file."),
                            m_list);
    else
        m_list->setCurrentRow(current >= 0 ? current : 0);
    m_list->setEnabled(!m_packs.isEmpty());
    showPackInfo();
}

// Sorts the contents of the pack into what the studio uses and what only the editor does. The
// apply button is enabled only if there is a colour grade or a green screen key.
void EffectPacksWindow::showPackInfo()
{
    const int row = currentRow();
    if (row < 0) {
        m_info->clear();
        m_apply->setEnabled(false);
        return;
    }
    const EffectPacks::Pack &p = m_packs[row];
    QStringList studio;
    if (effectPackHasGrade(p))
        studio << tr("colour of the picture");
    if (effectPackHasKey(p))
        studio << tr("green screen");
    QStringList editor;
    for (const char *key : kEditorFxKeys)
        if (p.fx.contains(QLatin1String(key))) {
            editor << tr("movement and picture effects");
            break;
        }
    if (!p.lutName.isEmpty())
        editor << tr("look file %1").arg(p.lutName);
    if (p.audio)
        editor << tr("sound effects");
    if (p.transition)
        editor << tr("transition");
    // The label is set to rich text, so a name such as "A<b>" has to be escaped to appear as
    // written.
    QString text = QStringLiteral("<b>%1</b>").arg(p.name.toHtmlEscaped());
    if (!p.author.isEmpty())
        text += QStringLiteral("<br>") + tr("By %1").arg(p.author.toHtmlEscaped());
    text += QStringLiteral("<br><br>");
    text += studio.isEmpty() ? tr("Nothing in it is used by the studio.")
                             : tr("The studio uses: %1.").arg(studio.join(QStringLiteral(", ")));
    if (!editor.isEmpty())
        text += QStringLiteral("<br>") + tr("For JORV Editor: %1.").arg(editor.join(QStringLiteral(", ")));
    m_info->setText(text);
    m_apply->setEnabled(!studio.isEmpty());
}

void EffectPacksWindow::showStatus(const QString &text, bool success)
{
    // The line quotes the packs' own names.
    setOutsideText(m_status, text);
    m_status->setStyleSheet(
        QStringLiteral("color: %1;").arg(success ? QStringLiteral("#14c85a") : QStringLiteral("#e8202e")));
}

void EffectPacksWindow::apply()
{
    const int row = currentRow();
    if (row < 0 || !applyPack)
        return;
    QString why;
    if (applyPack(m_packs[row], &why))
        showStatus(tr("%1 is on the scene in Preview.").arg(m_packs[row].name), true);
    else
        showStatus(why, false);
}

// Selects and applies a row as a user would. True means that the row exists and the button was
// pressed; the outcome is in the status line, and a pack without anything for the studio leaves
// the button disabled and is not applied.
bool EffectPacksWindow::applyRow(int row)
{
    if (row < 0 || row >= m_packs.size())
        return false;
    m_list->setCurrentRow(row);
    m_apply->click();
    return true;
}

bool EffectPacksWindow::addPackFile(const QString &path)
{
    // The import keeps the pack under its file name; a different pack that
    // already has that name gets a free name first, so neither is lost.
    QString source = path;
    // The folder is deleted with this object at the end of the method, so a renamed copy lives
    // just long enough to be imported.
    QTemporaryDir renamed;
    const QDir folder(m_context.effectPacksFolder());
    QString fileName = QFileInfo(path).fileName();
    if (!fileName.endsWith(QLatin1String(".jvpxf"), Qt::CaseInsensitive))
        fileName += QStringLiteral(".jvpxf");
    const QString taken = folder.filePath(fileName);
    // A new name is needed only if the name is taken by another file with other contents. Picking
    // the stored file itself, or an exact copy of it, keeps the name. An unreadable file also
    // lands here and fails at the copy below.
    if (QFileInfo::exists(taken) && QFileInfo(taken).canonicalFilePath() != QFileInfo(path).canonicalFilePath()
        && fileHash(taken) != fileHash(path)) {
        const QString base = QFileInfo(fileName).completeBaseName();
        // Counts up from 2 until a name is free: if "Glow.jvpxf" is taken, "Glow (2).jvpxf" is
        // tried, then "Glow (3).jvpxf".
        for (int n = 2;; ++n) {
            fileName = QStringLiteral("%1 (%2).jvpxf").arg(base).arg(n);
            if (!QFileInfo::exists(folder.filePath(fileName)))
                break;
        }
        source = QDir(renamed.path()).filePath(fileName);
        if (!renamed.isValid() || !QFile::copy(path, source)) {
            showStatus(tr("The file could not be read."), false);
            return false;
        }
    }
    QString name;
    QString why;
    if (!importEffectPack(m_context, source, &name, &why)) {
        showStatus(why, false);
        return false;
    }
    // Canonical paths make the comparison independent of links and of how the folder is written.
    // The refresh must come before the search, because only then does m_packs include the new
    // pack.
    const QString kept = QFileInfo(folder.filePath(fileName)).canonicalFilePath();
    refresh();
    int row = -1;
    for (int i = 0; i < m_packs.size(); ++i)
        if (QFileInfo(m_packs[i].path).canonicalFilePath() == kept || m_packs[i].path == path)
            row = i;
    if (row < 0) // the same bytes were already found elsewhere
        for (int i = 0; i < m_packs.size(); ++i)
            if (m_packs[i].name == name)
                row = i;
    // If the pack is found neither by path nor by name, the selection stays where refresh left it,
    // and the import still counts as done.
    if (row >= 0)
        m_list->setCurrentRow(row);
    showStatus(tr("%1 is added.").arg(name), true);
    return true;
}

// Starts the program from the studio's own folder as a detached process, so it keeps running when
// the studio closes. True says only that it was started. The reason is optional and is written
// only on failure.
bool EffectPacksWindow::startMarketplace(const QStringList &arguments, QString *why)
{
    const QString program = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("JorvMarketplace"));
    if (QProcess::startDetached(program, arguments))
        return true;
    if (why)
        *why = tr("JORV Marketplace could not be started.");
    return false;
}
