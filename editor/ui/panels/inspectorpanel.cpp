/*
 * Fills a column of widgets from a project and turns the user's edits into signals. Data comes in
 * through showSelection, which runs with m_filling set so that the widgets' own change signals are
 * not taken for edits. Edits go out as a whole ProjectFormat or HdrMastering record, or as a row
 * index into the marker list. m_markers and m_mastering remember what was last shown or sent, and
 * the handlers compare against them to drop edits that change nothing.
 */
#include "editor/ui/panels/inspectorpanel.h"

#include "common/look.h"
#include "editor/model/editsupport.h"
#include "editor/ui/widgets/timecode.h"
#include "editor/ui/widgets/wrappingcheckbox.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>

#include <algorithm>

namespace editor {

namespace {

// Only the visible text, such as "1920 × 1080". The QSize itself travels as the combo item's data,
// so this text is never parsed back.
QString sizeText(QSize s)
{
    return QStringLiteral("%1 × %2").arg(s.width()).arg(s.height());
}

// What a project without light levels shows once they are ticked: HDR10's usual 1000 and 400.
constexpr int kShownMaxCll = 1000;
constexpr int kShownMaxFall = 400;

} // namespace

// The size and rate lists stay empty until the first showSelection, and sendFormat sends nothing
// while they are.
InspectorPanel::InspectorPanel(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    QBoxLayout *inner = nullptr;
    layout->addWidget(makeCard(tr("Inspector"), &inner));

    auto *form = new QFormLayout;
    m_size = new QComboBox(this);
    m_size->setObjectName(QStringLiteral("inspectorSize"));
    m_rate = new QComboBox(this);
    m_rate->setObjectName(QStringLiteral("inspectorRate"));
    auto *safeRow = new WrappingCheckBox(tr("Broadcast-safe colours"), QStringLiteral("inspectorSafe"), this);
    m_safe = safeRow->box();
    form->setRowWrapPolicy(QFormLayout::WrapLongRows);
    // The labels are built by hand because word wrap has to be switched on for each, so that long
    // translations fit a narrow panel.
    for (auto [words, field] : {std::pair{tr("Frame size"), m_size}, std::pair{tr("Frame rate"), m_rate}}) {
        auto *name = new QLabel(words, this);
        name->setWordWrap(true);
        form->addRow(name, field);
    }
    form->addRow(safeRow);
    addMasteringRows(form);
    inner->addLayout(form);
    // activated fires only when the user picks an entry, so refilling the two lists in
    // showSelection does not set it off.
    connect(m_size, &QComboBox::activated, this, &InspectorPanel::sendFormat);
    connect(m_rate, &QComboBox::activated, this, &InspectorPanel::sendFormat);
    // Unlike activated, toggled also fires when showSelection calls setChecked, hence the check of
    // m_filling.
    connect(m_safe, &QCheckBox::toggled, this, [this] {
        if (!m_filling)
            sendFormat();
    });

    inner->addWidget(new QLabel(tr("Markers"), this));
    m_markerList = new QTreeWidget(this);
    m_markerList->setObjectName(QStringLiteral("inspectorMarkers"));
    m_markerList->setColumnCount(2);
    m_markerList->setHeaderLabels({tr("Time"), tr("Name")});
    m_markerList->setRootIsDecorated(false);
    m_markerList->header()->setStretchLastSection(true);
    m_markerList->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    inner->addWidget(m_markerList, 1);
    connect(m_markerList, &QTreeWidget::itemChanged, this, &InspectorPanel::markerEdited);
    // A row number doubles as an index into m_markers. This holds because the list is filled in
    // that order and is not sorted; sorting it would make clicks, renames and removals hit other
    // markers.
    connect(m_markerList, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) {
        const int index = m_markerList->indexOfTopLevelItem(item);
        if (index >= 0 && index < m_markers.size())
            emit seekRequested(m_markers.at(index).frame);
    });
    m_removeMarker = new QPushButton(tr("Remove marker"), this);
    m_removeMarker->setObjectName(QStringLiteral("inspectorRemoveMarker"));
    m_removeMarker->setEnabled(false);
    inner->addWidget(m_removeMarker);
    connect(m_removeMarker, &QPushButton::clicked, this, &InspectorPanel::removeCurrentMarker);
    connect(m_markerList, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *current) { m_removeMarker->setEnabled(current != nullptr); });

    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("inspectorSummary"));
    m_summary->setWordWrap(true);
    m_summary->setTextFormat(Qt::PlainText);
    inner->addWidget(m_summary);
    // Gives the label the summary of an empty project until the first showSelection.
    m_summary->setText(summaryOf(Project(), {}));
}

// Refreshes every part of the panel from the project. m_filling stays set from before the first
// widget is touched until the last is done; a signal let through in between would send a
// half-filled form back as an edit.
void InspectorPanel::showSelection(const Project &project, const QSet<int32_t> &selection)
{
    m_shown = int(selection.size());
    ++m_times;
    m_filling = true;
    // At least 1, because the time codes are worked out with this rate. The rate list below still
    // shows the project's own value.
    m_fps = std::max(1, int(project.fps));

    m_size->clear();
    // A project may have a size that is not on offer. It is then put in front, at index 0, so
    // indexOf finds it and the list does not show a size the project doesn't have. The rates below
    // are treated the same way.
    QList<QSize> sizes = offeredFrameSizes();
    if (!sizes.contains(project.size))
        sizes.prepend(project.size);
    for (QSize s : std::as_const(sizes))
        m_size->addItem(sizeText(s), s);
    m_size->setCurrentIndex(int(sizes.indexOf(project.size)));
    m_rate->clear();
    QList<int> rates = offeredFrameRates();
    if (!rates.contains(project.fps))
        rates.prepend(project.fps);
    for (int r : std::as_const(rates))
        m_rate->addItem(tr("%1 fps").arg(r), r);
    m_rate->setCurrentIndex(int(rates.indexOf(project.fps)));
    m_safe->setChecked(project.broadcastSafe);
    showMastering(project.mastering);

    // Only a changed list is rebuilt, so a name being typed is not lost on a refresh.
    if (project.markers != m_markers || m_markerList->topLevelItemCount() != m_markers.size()) {
        // The current row is kept by number, not by marker. With four markers and row 1 removed,
        // row 1 is current again and now holds the former row 2; if the last row was removed, no
        // row is restored.
        const int current = m_markerList->currentIndex().row();
        m_markers = project.markers;
        m_markerList->clear();
        for (const Marker &m : std::as_const(m_markers)) {
            auto *item = new QTreeWidgetItem({formatTimecode(m.frame, m_fps), m.name});
            item->setFlags(item->flags() | Qt::ItemIsEditable);
            m_markerList->addTopLevelItem(item);
        }
        if (current >= 0 && current < m_markers.size())
            m_markerList->setCurrentItem(m_markerList->topLevelItem(current));
        m_removeMarker->setEnabled(m_markerList->currentItem() != nullptr);
    }
    m_summary->setText(summaryOf(project, selection));
    m_filling = false;
}

QString InspectorPanel::summary() const
{
    return m_summary->text();
}

// Sends size, rate and the broadcast-safe tick together, whichever of them changed, so a receiver
// can take the record as the full format. With either list still empty there is no valid format,
// and nothing is sent.
void InspectorPanel::sendFormat()
{
    if (m_filling || m_size->currentIndex() < 0 || m_rate->currentIndex() < 0)
        return;
    ProjectFormat format;
    format.size = m_size->currentData().toSize();
    format.fps = m_rate->currentData().toInt();
    format.broadcastSafe = m_safe->isChecked();
    emit formatChanged(format);
}

// Builds the rows for the two optional parts of the mastering record, the display and the light
// levels. Each part has a tick box that switches its own group of fields.
void InspectorPanel::addMasteringRows(QFormLayout *form)
{
    const QString nits = tr(" cd/m²");
    // Label and field both join the group, so they are greyed out together. The tick boxes stay
    // outside the groups, or a part switched off could not be switched on again.
    const auto addRow = [&](const QString &words, QWidget *field, QList<QWidget *> &group) {
        auto *name = new QLabel(words, this);
        name->setWordWrap(true);
        form->addRow(name, field);
        group << name << field;
    };
    auto *displayRow =
        new WrappingCheckBox(tr("HDR mastering display"), QStringLiteral("inspectorMasteringDisplay"), this);
    displayRow->setTip(tr("The display the project was graded on, as HDR films declare it (HLG films too). Off: "
                          "the first HDR10 source's, else a P3 display at the export's peak; HLG films declare none"));
    m_display = displayRow->box();
    form->addRow(displayRow);
    m_primaries = new QComboBox(this);
    m_primaries->setObjectName(QStringLiteral("inspectorMasteringPrimaries"));
    // The translated name is only shown. The key is kept as the item's data and is what the record
    // stores, so the record does not depend on the language of the interface.
    for (const MasteringPrimaries &p : masteringPrimaries())
        m_primaries->addItem(QCoreApplication::translate("editor::HdrMastering", p.name), QString::fromLatin1(p.key));
    addRow(tr("Primaries"), m_primaries, m_displayFields);
    // Light in whole cd/m2; a typed value counts once it is finished.
    const auto nitsBox = [&](const char *name, int lowest, int step) {
        auto *box = new QSpinBox(this);
        box->setObjectName(QLatin1String(name));
        box->setRange(lowest, kMaxMasteringNits);
        box->setSingleStep(step);
        box->setSuffix(nits);
        box->setKeyboardTracking(false);
        // Connected after setRange on purpose: raising the minimum above the box's starting 0
        // changes its value, and sendMastering would then run before the later widgets exist.
        connect(box, &QSpinBox::valueChanged, this, &InspectorPanel::sendMastering);
        return box;
    };
    m_peak = nitsBox("inspectorMasteringPeak", kMinMasteringNits, 100);
    addRow(tr("Peak brightness"), m_peak, m_displayFields);
    m_black = new QDoubleSpinBox(this);
    m_black->setObjectName(QStringLiteral("inspectorMasteringBlack"));
    // The decimals come before the range, because setRange rounds its bounds to the decimals in
    // force and the default is two.
    m_black->setDecimals(4);
    m_black->setRange(kMinMasteringBlack, kMaxMasteringBlack);
    m_black->setSingleStep(0.0005);
    m_black->setSuffix(nits);
    m_black->setKeyboardTracking(false);
    addRow(tr("Black level"), m_black, m_displayFields);

    auto *lightRow = new WrappingCheckBox(tr("HDR content light levels"), QStringLiteral("inspectorLightLevels"), this);
    lightRow->setTip(tr("The film's brightest pixel (MaxCLL) and brightest frame average (MaxFALL), as HDR films "
                        "declare them (HLG films too). Off: the first HDR10 source's, else the export's peak; HLG "
                        "films declare none"));
    m_light = lightRow->box();
    form->addRow(lightRow);
    m_maxCll = nitsBox("inspectorMaxCll", 1, 100);
    addRow(tr("MaxCLL"), m_maxCll, m_lightFields);
    m_maxFall = nitsBox("inspectorMaxFall", 0, 50);
    addRow(tr("MaxFALL"), m_maxFall, m_lightFields);

    for (QCheckBox *box : {m_display, m_light})
        connect(box, &QCheckBox::toggled, this, &InspectorPanel::sendMastering);
    connect(m_primaries, &QComboBox::activated, this, &InspectorPanel::sendMastering);
    connect(m_black, &QDoubleSpinBox::valueChanged, this, &InspectorPanel::sendMastering);
    // Puts the fields into their "not set" state; its m_filling guard keeps the connections just
    // made from sending anything.
    showMastering(HdrMastering());
}

// Shows a record and remembers it as the one sendMastering compares with. Setting a box clamps to
// its range, so a value outside it is displayed clamped while m_mastering keeps it as given.
void InspectorPanel::showMastering(const HdrMastering &m)
{
    // The earlier value is put back at the end, not simply false, because showSelection calls this
    // in the middle of its own filling and still has widgets to set afterwards.
    const bool filling = m_filling;
    m_filling = true;
    m_mastering = m;
    m_display->setChecked(m.hasDisplay());
    // findData gives -1 for a key that is not in the list; the first entry is then shown.
    m_primaries->setCurrentIndex(std::max(0, m_primaries->findData(m.primaries)));
    m_peak->setValue(m.maxLuminance);
    m_black->setValue(m.minLuminance);
    m_light->setChecked(m.hasLightLevels());
    // Without light levels the boxes already hold 1000 and 400, so ticking the box sends these as
    // the starting values.
    m_maxCll->setValue(m.hasLightLevels() ? m.maxCll : kShownMaxCll);
    m_maxFall->setValue(m.hasLightLevels() ? m.maxFall : kShownMaxFall);
    for (QWidget *w : std::as_const(m_displayFields))
        w->setEnabled(m.hasDisplay());
    for (QWidget *w : std::as_const(m_lightFields))
        w->setEnabled(m.hasLightLevels());
    m_filling = filling;
}

// Builds a new record from the widgets and sends it if it differs from the last one. It serves
// every mastering widget, so it reads them all and does not ask which one changed.
void InspectorPanel::sendMastering()
{
    if (m_filling)
        return;
    // A part switched off goes back to the record's own values, so the project holds one form of "not set".
    HdrMastering m;
    if (m_display->isChecked()) {
        m.primaries = m_primaries->currentData().toString();
        m.maxLuminance = m_peak->value();
        m.minLuminance = m_black->value();
    }
    if (m_light->isChecked()) {
        m.maxCll = m_maxCll->value();
        // A frame's average cannot exceed its brightest pixel, so MaxFALL is capped at MaxCLL.
        // With MaxCLL lowered to 300 while MaxFALL stands at 400, the record gets 300 for both.
        m.maxFall = std::min(m_maxFall->value(), m.maxCll);
        if (m_maxFall->value() != m.maxFall) {
            // The box is corrected to the capped value under m_filling, since setValue would
            // otherwise call this method again from within itself.
            m_filling = true;
            m_maxFall->setValue(m.maxFall);
            m_filling = false;
        }
    }
    // Done before the comparison below, so the fields follow their tick boxes even when nothing is
    // sent.
    for (QWidget *w : std::as_const(m_displayFields))
        w->setEnabled(m.hasDisplay());
    for (QWidget *w : std::as_const(m_lightFields))
        w->setEnabled(m.hasLightLevels());
    if (m == m_mastering)
        return;
    // Remembered before the signal goes out, so a receiver that refreshes the panel at once meets
    // the new record.
    m_mastering = m;
    emit masteringChanged(m);
}

// Only the name column counts as an edit. m_markers is left alone here: the new name enters it
// when the changed project comes back through showSelection.
void InspectorPanel::markerEdited(QTreeWidgetItem *item, int column)
{
    if (m_filling || column != 1)
        return;
    const int index = m_markerList->indexOfTopLevelItem(item);
    if (index < 0 || index >= m_markers.size() || m_markers.at(index).name == item->text(1))
        return;
    emit markerRenamed(index, item->text(1));
}

void InspectorPanel::removeCurrentMarker()
{
    // Without a current item the index is -1 and nothing is sent.
    const int index = m_markerList->indexOfTopLevelItem(m_markerList->currentItem());
    if (index >= 0 && index < m_markers.size())
        emit markerRemoved(index);
}

// Describes one clip in detail and several by their totals. It uses only its arguments, so the
// constructor can call it before any project has been shown.
QString InspectorPanel::summaryOf(const Project &project, const QSet<int32_t> &selection)
{
    const int fps = std::max(1, int(project.fps));
    const QList<const Clip *> clips = project.clipsWithIds(selection);
    if (clips.isEmpty())
        return tr("No clip selected");
    if (clips.size() == 1) {
        const Clip &c = *clips.first();
        const Media *m = project.mediaById(c.media);
        QStringList lines;
        // A clip whose media is not found in the project is named by its id.
        lines << (m ? m->displayName() : tr("Clip %1").arg(c.id));
        lines << tr("Track %1, from %2").arg(project.trackLabel(c.track), formatTimecode(c.start, fps));
        lines << tr("Length %1").arg(formatTimecode(c.length, fps));
        lines << tr("Source in %1").arg(formatTimecode(c.in, fps));
        // A speed of 1.5 played backwards reads "Speed 150%, reversed"; the percentage is rounded
        // to whole numbers.
        if (c.isRetimed())
            lines << tr("Speed %1%%2")
                         .arg(QString::number(c.speed * 100, 'f', 0), c.reverse ? tr(", reversed") : QString());
        if (!c.enabled)
            lines << tr("Switched off");
        return lines.join(QLatin1Char('\n'));
    }
    // The opening values lie at the far ends, so the first clip replaces them through min and max.
    int64_t first = UnboundedFrames;
    int64_t last = 0;
    int64_t total = 0;
    QSet<int32_t> tracks;
    for (const Clip *c : std::as_const(clips)) {
        first = std::min(first, c->start);
        last = std::max(last, edit::clipEnd(*c));
        // This sums lengths, not the span covered: two clips of 100 frames that overlap on
        // different tracks still count as 200. The set of tracks, by contrast, counts two clips on
        // one track once.
        total = edit::addFrames(total, c->length);
        tracks.insert(c->track);
    }
    return tr("%n clip(s) selected", nullptr, int(clips.size())) + QLatin1Char('\n')
        + tr("On %n track(s), from %1 to %2", nullptr, int(tracks.size()))
              .arg(formatTimecode(first, fps), formatTimecode(last, fps))
        + QLatin1Char('\n') + tr("Together %1").arg(formatTimecode(total, fps));
}

} // namespace editor
