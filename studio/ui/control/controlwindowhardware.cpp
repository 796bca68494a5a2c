// The hardware page: the guide to the studio hardware, what of it is plugged
// in here, and the state of the links that serve the rest.
#include "studio/ui/control/controlwindow.h"

#include "common/look.h"
#include "studio/control/hardwareguide.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextStream>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// Lists the guide's hardware as a tree of groups and lines, with a status for each line and a
// detail text below the tree. A fill takes the guide's entries, marks those plugged in here, and
// works out the status of the others from their link. It then replaces the whole tree, bringing
// back the chosen line and the find filter. The detail text is made during the fill and kept in
// the line, so choosing a line only looks it up. Fills do nothing until the event loop has run
// once after the page was built. This colour marks what is connected.
const QColor kLit(0x14, 0xc8, 0x5a);

// Names a line by maker and models, because the item pointers do not survive a refill. A group's
// text is never compared with it, so a chosen group is not chosen again.
QString lineKey(const QTreeWidgetItem *item)
{
    return item->text(0) + QLatin1Char('|') + item->text(1);
}
} // namespace

// Shows the lines whose group, maker and models hold every word of the find text.
void filterHardwareTree(QTreeWidget *tree, const QString &text)
{
    // Words may match in any order and in different fields. An empty find text gives no words, and
    // all_of over nothing is true, so all lines show again.
    const QStringList words = text.simplified().toLower().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (int g = 0; g < tree->topLevelItemCount(); ++g) {
        QTreeWidgetItem *group = tree->topLevelItem(g);
        const QString groupText = group->text(0).toLower();
        bool any = false;
        for (int i = 0; i < group->childCount(); ++i) {
            QTreeWidgetItem *line = group->child(i);
            const QString models = line->text(1).toLower();
            // "Alpha 7 IV" is also found as "a7 iv" and "a7iv".
            QString folded = models;
            folded.replace(QLatin1String("alpha "), QLatin1String("a"));
            // The last part has no spaces at all: "alpha 7 iv" folds to "a7 iv" and then to
            // "a7iv", so either spelling is contained.
            const QString haystack = groupText + QLatin1Char(' ') + line->text(0).toLower() + QLatin1Char(' ') + models
                + QLatin1Char(' ') + folded + QLatin1Char(' ') + QString(folded).remove(QLatin1Char(' '));
            const bool shown =
                std::all_of(words.begin(), words.end(), [&](const QString &w) { return haystack.contains(w); });
            line->setHidden(!shown);
            any = any || shown;
        }
        // A group stays visible only while at least one of its lines does.
        group->setHidden(!any);
    }
}

QWidget *ControlWindow::buildHardwarePage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(20, 14, 20, 14);
    auto *top = new QHBoxLayout;
    auto *hintLabel = new QLabel(tr("The broadcast hardware the studio works with. What is plugged into this computer "
                                    "is found by itself; hardware on the network shows how it is connected. Choose "
                                    "a line to see how to connect it."));
    hintLabel->setWordWrap(true);
    hintLabel->setStyleSheet(QStringLiteral("color: %1;").arg(LookColors::muted.name()));
    top->addWidget(hintLabel, 1);
    auto *find = new QLineEdit;
    find->setObjectName(QStringLiteral("hardwareFind"));
    find->setPlaceholderText(tr("Find a model or maker"));
    find->setClearButtonEnabled(true);
    find->setFixedSize(240, 34);
    top->addWidget(find, 0, Qt::AlignTop);
    auto *again = new QPushButton(tr("Look again"));
    again->setFixedSize(150, 34);
    top->addWidget(again, 0, Qt::AlignTop);
    layout->addLayout(top, 0);

    m_sw.hardware = new QTreeWidget;
    m_sw.hardware->setObjectName(QStringLiteral("hardware"));
    m_sw.hardware->setColumnCount(3);
    m_sw.hardware->setHeaderLabels({tr("Maker"), tr("Models"), tr("Status")});
    m_sw.hardware->setRootIsDecorated(true);
    m_sw.hardware->setUniformRowHeights(true);
    QHeaderView *header = m_sw.hardware->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(1, QHeaderView::Stretch);
    header->setSectionResizeMode(2, QHeaderView::Interactive);
    header->resizeSection(2, 260);
    layout->addWidget(m_sw.hardware, 1);
    m_sw.hardwareDetail = new QLabel;
    m_sw.hardwareDetail->setObjectName(QStringLiteral("hardwareDetail"));
    m_sw.hardwareDetail->setTextFormat(Qt::RichText);
    m_sw.hardwareDetail->setWordWrap(true);
    m_sw.hardwareDetail->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_sw.hardwareDetail->setMinimumHeight(96);
    layout->addWidget(m_sw.hardwareDetail, 0);

    connect(find, &QLineEdit::textChanged, this,
            [this](const QString &text) { filterHardwareTree(m_sw.hardware, text); });
    connect(again, &QPushButton::clicked, this, [this] {
        // The MIDI inputs and the HID input are gone through first because the fill takes their
        // device names from these two objects. An HID input that is switched off stays off.
        m_midiIn.openAll();
        if (m_hid.enabled())
            m_hid.setEnabled(true);
        fillHardwareGuide();
        const QString found = m_hardwareFound.isEmpty()
            ? tr("nothing of this list is plugged into this computer")
            : tr("plugged into this computer: %1").arg(m_hardwareFound.join(QStringLiteral(", ")));
        // The fill has just set the label afresh through showHardwareDetail, so this note is added
        // once and does not pile up with repeated clicks. The label shows rich text, hence the
        // escaping.
        m_sw.hardwareDetail->setText(m_sw.hardwareDetail->text() + QStringLiteral("<br><span style='color:")
                                     + LookColors::muted.name() + QStringLiteral("'>")
                                     + lookedAgain(found).toHtmlEscaped() + QStringLiteral("</span>"));
    });
    connect(m_sw.hardware, &QTreeWidget::currentItemChanged, this, &ControlWindow::showHardwareDetail);
    // Until this has run, fillHardwareGuide returns at once, so earlier calls cost nothing and
    // leave the tree empty.
    QTimer::singleShot(0, this, [this] {
        m_hardwareFilled = true;
        fillHardwareGuide();
    });
    return page;
}

void ControlWindow::fillHardwareGuide()
{
    QTreeWidget *tree = m_sw.hardware;
    if (!tree || !m_hardwareFilled)
        return;
    // Names known to the MIDI and HID inputs are handed to the device listing as extras, so the
    // guide can match them too.
    const QStringList extra = m_midiIn.deviceNames() + m_hid.labels();
    QList<HardwareEntry> entries = HardwareGuide::fill();
    HardwareGuide::markFoundDevices(entries, listConnectedDevices(extra));
    // Has to be read before the tree is emptied below, which deletes the current item.
    const QString chosenKey = tree->currentItem() ? lineKey(tree->currentItem()) : QString();

    const QString switcherModel = m_w.switcherModel ? m_w.switcherModel->currentText() : QString();
    // Decides only the colour of a line that is not plugged in here but has a link. For "midi" one
    // device name is enough and for "ptz" one camera in the list, whether or not that camera
    // answers.
    const auto lit = [&](const HardwareEntry &e) {
        const QString &link = e.link;
        if (link == QLatin1String("atem"))
            return m_atem.connected();
        if (link == QLatin1String("switcher"))
            return m_switcher.connected() && switcherModel.startsWith(e.maker);
        if (link == QLatin1String("midi"))
            return !m_midiIn.deviceNames().isEmpty();
        if (link == QLatin1String("ptz"))
            return !m_ptzCameras.isEmpty();
        // Panel kinds: 0 TSL, 1 RossTalk, 2 Raw Panel, 3 command port.
        if (link == QLatin1String("tsl"))
            return m_panels.isListening(0) || m_panels.isListening(1);
        if (link == QLatin1String("ross"))
            return m_panels.isListening(1);
        if (link == QLatin1String("skaarhoj"))
            return m_panels.isListening(2);
        if (link == QLatin1String("commands"))
            return m_panels.isListening(3);
        return false;
    };
    // Status text by link, asked for once per fill, since many entries can share the same link.
    QHash<QString, QString> linkTexts;

    // Lasts to the end of the function, so emptying the tree and choosing the line again do not
    // call showHardwareDetail through currentItemChanged. That is why it is called by hand at the
    // end.
    const QSignalBlocker blocker(tree);
    tree->setUpdatesEnabled(false);
    // Taken out whole and then deleted: one removal for the tree instead of one per line.
    qDeleteAll(tree->invisibleRootItem()->takeChildren());
    // Lines are made away from the tree and put in at once: the tree sizes its columns per insertion otherwise.
    QHash<QString, QTreeWidgetItem *> groups;
    // A QHash has no fixed order, so this list keeps the groups in the order their first entry
    // appears in the guide.
    QList<QTreeWidgetItem *> order;
    QTreeWidgetItem *chosen = nullptr;
    QFont bold = tree->font();
    bold.setWeight(QFont::Bold);
    const QString lineBreak = QStringLiteral("<br>");
    m_hardwareFound.clear();
    for (const HardwareEntry &e : std::as_const(entries)) {
        // One device can match several entries; its name is kept once for the "Look again" note.
        for (const QString &name : e.found)
            if (!m_hardwareFound.contains(name))
                m_hardwareFound << name;
        // A reference into the hash: a new category starts as null, and the assignment below
        // stores the group there.
        QTreeWidgetItem *&group = groups[e.category];
        if (!group) {
            group = new QTreeWidgetItem(QStringList{e.category});
            group->setFont(0, bold);
            order.append(group);
        }
        QString status;
        bool on = false;
        // The order of the cases matters: a device found here wins over the state of its link.
        // After that come entries without a link, then switchers of another maker than the chosen
        // model, and only the rest ask their link.
        if (!e.found.isEmpty()) {
            status = tr("Connected: %1").arg(e.found.join(QStringLiteral(", ")));
            on = true;
        } else if (e.link.isEmpty()) {
            status = tr("Not connected to this computer");
        } else if (e.link == QLatin1String("switcher") && !switcherModel.startsWith(e.maker)) {
            status = tr("Off: turn it on on the Switchers and panels page");
        } else {
            auto text = linkTexts.constFind(e.link);
            if (text == linkTexts.cend())
                text = linkTexts.insert(e.link, linkStatusText(e.link));
            status = *text;
            on = lit(e);
        }
        auto *line = new QTreeWidgetItem(group, {e.maker, e.models, status});
        line->setToolTip(1, e.models);
        line->setToolTip(2, status);
        line->setForeground(2, on ? kLit : LookColors::muted);
        // Maker, advice and device names are escaped because the label reads this as rich text.
        // showHardwareDetail takes it from column 0 under the same role.
        QString detail =
            QStringLiteral("<b>") + e.maker.toHtmlEscaped() + QStringLiteral("</b> \u2014 ") + e.advice.toHtmlEscaped();
        if (!e.found.isEmpty())
            detail += lineBreak + QStringLiteral("<span style='color:") + kLit.name() + QStringLiteral("'>")
                + tr("Found on this computer: %1").arg(e.found.join(QStringLiteral(", "))).toHtmlEscaped()
                + QStringLiteral("</span>");
        line->setData(0, Qt::UserRole, detail);
        if (!chosenKey.isEmpty() && lineKey(line) == chosenKey)
            chosen = line;
    }
    tree->addTopLevelItems(order);
    // Spanning has an effect only on items that are already in a tree, so it has to follow the
    // insertion.
    for (QTreeWidgetItem *group : std::as_const(order))
        group->setFirstColumnSpanned(true);
    tree->expandAll(); // one layout for all groups

    if (chosen)
        tree->setCurrentItem(chosen);
    // The new lines all start visible, so the find text still standing in the field is applied
    // again.
    if (auto *find = findChild<QLineEdit *>(QStringLiteral("hardwareFind")))
        filterHardwareTree(tree, find->text());
    tree->setUpdatesEnabled(true);
    showHardwareDetail();
}

// Shows the detail kept in the current line. A group carries none, so choosing one gives the same
// prompt as choosing nothing. The label is made after the tree, so testing it covers both.
void ControlWindow::showHardwareDetail()
{
    if (!m_sw.hardwareDetail)
        return;
    const QTreeWidgetItem *item = m_sw.hardware->currentItem();
    const QString detail = item ? item->data(0, Qt::UserRole).toString() : QString();
    m_sw.hardwareDetail->setText(detail.isEmpty() ? tr("Choose a line to see how to connect it.") : detail);
}

// Writes one line per entry, such as "hw Maker : Not connected to this computer", with the status
// in the interface language. Lines hidden by the find text are written as well, and before the
// first fill there are none.
void ControlWindow::writeHardwareReport(QTextStream &out) const
{
    if (!m_sw.hardware)
        return;
    for (int g = 0; g < m_sw.hardware->topLevelItemCount(); ++g) {
        const QTreeWidgetItem *group = m_sw.hardware->topLevelItem(g);
        for (int i = 0; i < group->childCount(); ++i)
            out << "hw " << group->child(i)->text(0) << " : " << group->child(i)->text(2) << '\n';
    }
}
