/*
 * Shows two rows of keys, Program above Preview, with one column per scene, and reports clicks and
 * menu requests by scene index. setScenes is the way in: it rebuilds the keys when the names
 * differ and then hands every key its tally colour. The keys hold no switching logic; a click just
 * emits a signal, and the lights change when setScenes is called with new rows. Key pointers taken
 * from the panel are good until the names next change.
 */
#include "studio/ui/scenes/scenebuttonspanel.h"

#include "studio/ui/widgets/tallycolors.h"

#include <QGridLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QScrollArea>
#include <QStyleOptionButton>
#include <QVBoxLayout>

// The name is not passed to QPushButton as its text; paintEvent draws it. The tally starts as an
// invalid colour, so a new key is unlit.
TallyKey::TallyKey(const QString &name, int number, QWidget *parent)
    : QPushButton(parent),
      m_name(name),
      m_number(number)
{
}

TallyKey::~TallyKey() = default;

void TallyKey::setTally(const QColor &tally)
{
    // setScenes calls this for every key on each update, and two invalid colours compare equal, so
    // keys whose light stays the same are not repainted.
    if (tally == m_tally)
        return;
    m_tally = tally;
    update();
}

void TallyKey::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The inset leaves room for the glow, which is drawn one pixel larger than the face and would
    // otherwise be cut off at the widget's edge.
    const QRectF r = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    const bool lit = m_tally.isValid();
    QColor top;
    QColor bottom;
    if (lit) {
        QColor glow = m_tally;
        glow.setAlpha(70);
        p.setPen(Qt::NoPen);
        p.setBrush(glow);
        p.drawRoundedRect(r.adjusted(-1, -1, 1, 1), 4, 4);
        top = m_tally.lighter(112);
        bottom = m_tally.darker(135);
    } else {
        top = underMouse() ? tally::raised().lighter(125) : tally::raised();
        bottom = tally::panel();
    }
    // Turning the gradient upside down makes the key look pressed, lit or not.
    if (isDown())
        std::swap(top, bottom);
    QLinearGradient face(r.topLeft(), r.bottomLeft());
    face.setColorAt(0, top);
    face.setColorAt(1, bottom);
    p.setPen(QPen(lit ? m_tally.lighter(135) : tally::line(), 1));
    p.setBrush(face);
    p.drawRoundedRect(r, 3, 3);

    p.setPen(QPen(QColor(255, 255, 255, lit ? 90 : 26), 1));
    p.drawLine(QPointF(r.left() + 6, r.top() + 1.5), QPointF(r.right() - 6, r.top() + 1.5));

    // Green takes dark ink and the other tallies white. On an unlit key the number is muted while
    // the name keeps the normal text colour.
    const QColor textColor = lit ? (m_tally == tally::kGreen ? tally::kInk : QColor(Qt::white)) : tally::text();
    p.setFont(uiFont(11, 600));
    p.setPen(lit ? textColor : tally::muted());
    p.drawText(r.adjusted(8, 2, -6, -2), Qt::AlignLeft | Qt::AlignVCenter, QString::number(m_number));
    const QFont nameFont = uiFont(13, 600, 0.4);
    p.setFont(nameFont);
    p.setPen(textColor);
    // A key 116 wide has a face of 113, which leaves 113 - 20 - 8 = 85 pixels for the name before
    // it is elided.
    const QRectF nameRect = r.adjusted(20, 0, -8, 0);
    p.drawText(nameRect, Qt::AlignCenter,
               QFontMetrics(nameFont).elidedText(m_name, Qt::ElideRight, int(nameRect.width())));
}

SceneButtonsPanel::SceneButtonsPanel(QWidget *parent)
    : QWidget(parent)
{
    m_keys = new QWidget;
    m_grid = new QGridLayout(m_keys);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setHorizontalSpacing(2);
    m_grid->setVerticalSpacing(0);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setWidget(m_keys);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
    // Puts the two row labels in place before the first setScenes call, which skips the rebuild if
    // its list is empty too.
    rebuild({});
}

SceneButtonsPanel::~SceneButtonsPanel() = default;

void SceneButtonsPanel::setScenes(const QStringList &names, int programRow, int previewRow)
{
    if (names != m_names)
        rebuild(names);
    // Runs after a rebuild as well, since new keys start unlit. A row of -1 matches no index and
    // leaves its whole row dark.
    for (int i = 0; i < m_programKeys.size(); ++i) {
        m_programKeys[i]->setTally(i == programRow ? tally::kRed : QColor());
        m_previewKeys[i]->setTally(i == previewRow ? tally::kGreen : QColor());
    }
}

QWidget *SceneButtonsPanel::makeRowLabel(const QString &text, const QColor &color)
{
    auto *label = new QLabel(text.toUpper());
    label->setFont(uiFont(11, 600, 1.6));
    label->setStyleSheet(QStringLiteral("color: %1; padding-right: 4px;").arg(color.name(QColor::HexRgb)));
    return label;
}

TallyKey *SceneButtonsPanel::makeKey(int index)
{
    // Reads m_names, so rebuild must have stored the new names first. Keys are told apart by
    // index, so two scenes may share a name.
    auto *key = new TallyKey(m_names[index], index + 1);
    key->setFixedWidth(116);
    key->setMinimumHeight(34);
    key->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    key->setFocusPolicy(Qt::NoFocus);
    key->setCursor(Qt::PointingHandCursor);
    key->setToolTip(m_names[index]);
    // Makes the key repaint when the pointer enters or leaves; paintEvent picks the unlit face by
    // underMouse().
    key->setAttribute(Qt::WA_Hover);
    key->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(key, &QWidget::customContextMenuRequested, this,
            [this, key, index](const QPoint &at) { emit menuRequested(index, key->mapToGlobal(at)); });
    return key;
}

void SceneButtonsPanel::rebuild(const QStringList &names)
{
    m_names = names;
    // The lists are emptied before the widgets are deleted, so they hold no dangling pointers.
    m_programKeys.clear();
    m_previewKeys.clear();
    // takeAt hands over the layout item but does not delete its widget, so both are deleted here.
    while (QLayoutItem *item = m_grid->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // Stretch factors of columns that no longer hold keys are reset.
    for (int c = 0; c < m_grid->columnCount(); ++c)
        m_grid->setColumnStretch(c, 0);
    m_grid->addWidget(makeRowLabel(tr("Program"), tally::kRed), 0, 1);
    m_grid->addWidget(makeRowLabel(tr("Preview"), tally::kGreen), 1, 1);
    for (int i = 0; i < m_names.size(); ++i) {
        TallyKey *program = makeKey(i);
        TallyKey *preview = makeKey(i);
        connect(program, &QPushButton::clicked, this, [this, i] { emit programClicked(i); });
        connect(preview, &QPushButton::clicked, this, [this, i] { emit previewClicked(i); });
        m_grid->addWidget(program, 0, i + 2);
        m_grid->addWidget(preview, 1, i + 2);
        m_programKeys.append(program);
        m_previewKeys.append(preview);
    }
    // Equal stretch on both sides centres the keys. With 3 scenes, column 0 stretches, 1 holds the
    // labels, 2 to 4 the keys, and 5 stretches.
    m_grid->setColumnStretch(0, 1);
    m_grid->setColumnStretch(int(m_names.size()) + 2, 1);
}
