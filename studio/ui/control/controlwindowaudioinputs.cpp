// The audio inputs page and its rows.
#include "studio/ui/control/controlwindow.h"

#include "common/look.h"
#include "common/namelist.h"
#include "studio/app/database.h"

#include <QAudioDevice>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMediaDevices>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Keeps the list of sound inputs and draws one row of widgets per entry. The page reads the stored
// array into m_audioInputList, and from then on that list is the truth the rows are built from.
// Adding and removing change the list, rebuild the rows and then save; a choice in a row's boxes
// changes its entry and saves without a rebuild. Rows know their entry by position, so they have
// to be rebuilt whenever positions shift, while removeAudioInput goes by the lasting id. The key
// here holds the next id to give, apart from the list itself.
const QString kNextKey = QStringLiteral("control/audioInputNext");

} // namespace

QWidget *ControlWindow::buildAudioInputsPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(20, 14, 20, 14);
    m_audioInputList = storedArray(QStringLiteral("control/audioInputs"));
    // An entry without an id takes its position; stored with the next change only.
    for (int i = 0; i < m_audioInputList.size(); ++i) {
        // toObject gives a copy, so the entry has to be written back into the array after the id
        // is inserted.
        QJsonObject entry = m_audioInputList[i].toObject();
        if (!entry.contains(QLatin1String("id"))) {
            entry.insert(QStringLiteral("id"), i);
            m_audioInputList[i] = entry;
        }
    }
    auto *hint = new QLabel(tr("Each input gets its own strip in the mixer. Separate channels gives every input of a "
                               "USB interface its own strip, for example each XLR microphone."));
    hint->setWordWrap(true);
    hint->setStyleSheet(QStringLiteral("color: %1;").arg(LookColors::muted.name()));
    layout->addWidget(hint);
    auto *rows = new QWidget;
    m_w.audioRows = new QVBoxLayout(rows);
    m_w.audioRows->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(rows);
    auto *add = new QPushButton(tr("Add audio input"));
    add->setFixedSize(180, 38);
    layout->addWidget(add);
    layout->addStretch();
    connect(add, &QPushButton::clicked, this, [this] {
        const QList<QAudioDevice> devices = QMediaDevices::audioInputs();
        if (!devices.isEmpty())
            addAudioInput(QString::fromUtf8(devices.first().id()), false);
    });
    // With no sound input on this computer a new row would have nothing to take.
    const auto showAdd = [add] {
        setKeyReason(add, QMediaDevices::audioInputs().isEmpty() ? tr("No sound input is connected to this computer")
                                                                 : QString());
    };
    // Parented to the button, so the device watcher lives exactly as long as the key it updates.
    // The signal tells of later changes only, hence the direct call below for the first state.
    connect(new QMediaDevices(add), &QMediaDevices::audioInputsChanged, add, showAdd);
    showAdd();
    buildAudioInputRows();
    return page;
}

// Rebuilds the rows from m_audioInputList alone and saves nothing. It needs the rows layout that
// buildAudioInputsPage makes.
void ControlWindow::buildAudioInputRows()
{
    // A layout item does not own its widget, so both are deleted. takeAt gives null once the
    // layout is empty, which ends the loop.
    while (QLayoutItem *item = m_w.audioRows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QList<QAudioDevice> devices = QMediaDevices::audioInputs();
    for (int n = 0; n < m_audioInputList.size(); ++n) {
        const QJsonObject entry = m_audioInputList[n].toObject();
        const QString stored = entry.value(QLatin1String("device")).toString();
        auto *row = new QWidget;
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *device = new QComboBox;
        keepNamesShort(device);
        for (const QAudioDevice &d : devices)
            device->addItem(d.description(), QString::fromUtf8(d.id()));
        int chosen = device->findData(stored);
        // A device that is unplugged now stays in the box under its stored id. Changing only the
        // mode then writes the same device back instead of replacing it with another one.
        if (chosen < 0) {
            device->addItem(tr("Not connected"), stored);
            chosen = device->count() - 1;
        }
        device->setCurrentIndex(chosen);
        auto *mode = new QComboBox;
        mode->addItem(tr("Stereo"), false);
        mode->addItem(tr("Separate channels"), true);
        mode->setCurrentIndex(entry.value(QLatin1String("split")).toBool(false) ? 1 : 0);
        auto *remove = new QPushButton(tr("Delete"));
        remove->setFixedWidth(90);
        layout->addWidget(device, 1);
        layout->addWidget(mode);
        layout->addWidget(remove);
        // activated comes only from the operator's choice, so the setCurrentIndex calls above do
        // not save anything.
        connect(device, &QComboBox::activated, this, [this, n, device, mode] { updateAudioInput(n, device, mode); });
        connect(mode, &QComboBox::activated, this, [this, n, device, mode] { updateAudioInput(n, device, mode); });
        connect(remove, &QPushButton::clicked, this, [this, n] {
            if (n >= m_audioInputList.size())
                return;
            m_audioInputList.removeAt(n);
            // The clicked button goes with its row, so not inside its own signal.
            QTimer::singleShot(0, this, [this] {
                buildAudioInputRows();
                saveAudioInputs();
            });
        });
        m_w.audioRows->addWidget(row);
    }
}

// Writes the entry anew from both boxes, carrying over just its id; any member besides the three
// named here is dropped.
void ControlWindow::updateAudioInput(int index, QComboBox *device, QComboBox *mode)
{
    if (index < 0 || index >= m_audioInputList.size())
        return;
    const QJsonValue id = m_audioInputList[index].toObject().value(QLatin1String("id"));
    m_audioInputList[index] = QJsonObject{{QStringLiteral("id"), id},
                                          {QStringLiteral("device"), device->currentData().toString()},
                                          {QStringLiteral("split"), mode->currentData().toBool()}};
    saveAudioInputs();
}

void ControlWindow::addAudioInput(const QString &device, bool split)
{
    // The stored counter keeps ids of removed inputs from being given again.
    int next = m_database ? m_database->setting(kNextKey, 0).toInt() : 0;
    // Also goes past the ids in the list, in case the counter is absent or behind. With a counter
    // of 5 and ids 0 and 2 the new id is 5 and 6 is stored; with no counter and ids 0 and 1 it is
    // 2.
    for (const QJsonValue &v : std::as_const(m_audioInputList))
        next = std::max(next, v.toObject().value(QLatin1String("id")).toInt(0) + 1);
    if (m_database)
        m_database->setSetting(kNextKey, next + 1);
    m_audioInputList.append(QJsonObject{{"id", next}, {"device", device}, {"split", split}});
    buildAudioInputRows();
    saveAudioInputs();
}

void ControlWindow::removeAudioInput(int id)
{
    // Returns right after the first match, since the removal has shifted the positions this loop
    // counts. When nothing matches, neither the rows nor the stored list are touched.
    for (int i = 0; i < m_audioInputList.size(); ++i) {
        if (m_audioInputList[i].toObject().value(QLatin1String("id")).toInt(0) == id) {
            m_audioInputList.removeAt(i);
            buildAudioInputRows();
            saveAudioInputs();
            return;
        }
    }
}
