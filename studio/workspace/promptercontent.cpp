/*
 * Sets a Prompter under a row of controls and keeps the controls, the prompter and the saved
 * settings in step. Saved values go into the prompter first and the controls then take what it
 * reports; later a change in a control goes to the prompter and is announced with changed().
 * Without a newsroom a label stands in for all of this and m_prompter stays null, which the other
 * methods test before they do anything. The chosen show is held as the rundown id in the data of
 * the box's current item.
 */
#include "studio/workspace/promptercontent.h"

#include "studio/newsroom/newsroom.h"
#include "studio/newsroom/prompter.h"
#include "studio/workspace/workspacestudio.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Speed and letter size for settings that hold no number under "speed" or "font".
constexpr int kDefaultSpeed = 3;
constexpr int kDefaultFont = 48;
constexpr int kSliderWidth = 90;
constexpr int kSmallestFontChoice = 16;

} // namespace

PrompterContent::PrompterContent(WorkspaceStudio *studio, const QJsonObject &settings, QWidget *parent)
    : WorkspaceContent(parent),
      m_studio(studio)
{
    // Set before the early return below, as title() takes its text from kind even without a
    // newsroom.
    kind = 13;
    QVBoxLayout *column = flatColumn(this);
    Newsroom *newsroom = studio ? studio->newsroom : nullptr;
    if (!newsroom) {
        auto *missing = new QLabel(tr("The newsroom is not available"), this);
        missing->setAlignment(Qt::AlignCenter);
        column->addWidget(missing);
        return;
    }
    QHBoxLayout *head = headRow(this, column);
    m_rundownBox = new QComboBox(this);
    m_rundownBox->setToolTip(tr("The show whose scripts are read"));
    head->addWidget(m_rundownBox, 1);
    m_runButton = smallToolButton(QStringLiteral("▶"), tr("Scroll or stop (Space)"));
    m_runButton->setParent(this);
    head->addWidget(m_runButton);
    auto *speed = new QSlider(Qt::Horizontal, this);
    speed->setRange(-Prompter::kMaxSpeed, Prompter::kMaxSpeed);
    speed->setFixedWidth(kSliderWidth);
    speed->setToolTip(tr("Speed: to the left scrolls back"));
    head->addWidget(speed);
    auto *size = new QSpinBox(this);
    size->setRange(kSmallestFontChoice, Prompter::kMaxFontSize);
    size->setSuffix(tr(" px"));
    size->setToolTip(tr("Size of the letters"));
    head->addWidget(size);
    auto *mirror = new QCheckBox(tr("Mirror"), this);
    mirror->setToolTip(tr("For the glass of a prompter in front of the camera"));
    head->addWidget(mirror);

    m_prompter = new Prompter(newsroom, this);
    column->addWidget(m_prompter, 1);
    m_prompter->setSpeed(settings.value(QStringLiteral("speed")).toInt(kDefaultSpeed));
    m_prompter->setFontSize(settings.value(QStringLiteral("font")).toInt(kDefaultFont));
    m_prompter->setMirror(settings.value(QStringLiteral("mirror")).toBool(false));
    // Filled before the connections below exist, so loading a panel emits no changed().
    speed->setValue(m_prompter->speed());
    size->setValue(m_prompter->fontSize());
    mirror->setChecked(m_prompter->mirrored());
    fillRundowns(settings.value(QStringLiteral("rundown")).toString());

    // activated comes from a choice by the user and not from setCurrentIndex(), so a refill does
    // not end up here.
    connect(m_rundownBox, &QComboBox::activated, this, [this](int index) {
        m_prompter->setScript(m_rundownBox->itemData(index).toString());
        emit changed();
    });
    connect(m_runButton, &QToolButton::clicked, this, [this] { m_prompter->setRunning(!m_prompter->running()); });
    connect(speed, &QSlider::valueChanged, this, [this](int value) {
        m_prompter->setSpeed(value);
        emit changed();
    });
    connect(size, &QSpinBox::valueChanged, this, [this](int value) {
        m_prompter->setFontSize(value);
        emit changed();
    });
    connect(mirror, &QCheckBox::toggled, this, [this](bool on) {
        m_prompter->setMirror(on);
        emit changed();
    });
    // The sign is read back from the prompter; the click above only asks for the other state.
    connect(m_prompter, &Prompter::stateChanged, this,
            [this] { m_runButton->setText(m_prompter->running() ? QStringLiteral("⏸") : QStringLiteral("▶")); });
    // The current id is handed back in, so the chosen show survives a refill even if its place in
    // the list has moved.
    connect(newsroom, &Newsroom::changed, this, [this] { fillRundowns(m_rundownBox->currentData().toString()); });
}

QJsonObject PrompterContent::settings() const
{
    if (!m_prompter)
        return {};
    return {{QStringLiteral("rundown"), m_rundownBox->currentData().toString()},
            {QStringLiteral("speed"), m_prompter->speed()},
            {QStringLiteral("font"), m_prompter->fontSize()},
            {QStringLiteral("mirror"), m_prompter->mirrored()}};
}

void PrompterContent::setActive(bool active)
{
    // Going inactive stops the scrolling, but becoming active does not start it again.
    if (!active && m_prompter)
        m_prompter->setRunning(false);
}

void PrompterContent::fillRundowns(const QString &id)
{
    if (!m_prompter)
        return;
    const QSignalBlocker blocker(m_rundownBox);
    m_rundownBox->clear();
    for (const News::Rundown &r : m_studio->newsroom->rundowns())
        m_rundownBox->addItem(r.name, r.id);
    const int index = m_rundownBox->findData(id, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // An id that is gone falls back to the first show. With no shows at all, index 0 selects
    // nothing and the id read next is empty.
    m_rundownBox->setCurrentIndex(index >= 0 ? index : 0);
    const QString chosen = m_rundownBox->currentData().toString();
    // A refill that leaves the choice as it was must not set the script again, as this runs at
    // each change in the newsroom.
    if (chosen != m_prompter->rundownId())
        m_prompter->setScript(chosen);
}

WorkspaceContent *makePrompterContent(int, WorkspaceStudio *studio, const QJsonObject &settings, QWidget *parent)
{
    return new PrompterContent(studio, settings, parent);
}
