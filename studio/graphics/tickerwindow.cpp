/*
 * Builds the ticker dialog and keeps its own Source copy, m_source, in step with the controls.
 * setFromSource() fills the controls from a source, and user edits come back through
 * writeSource(), which rebuilds the look and the rectangle and emits tickerChanged(). Some widget
 * signals also fire when code sets a value, so m_loading holds writeSource() off while several
 * controls are being filled. The colours have no widget that stores them: m_colors is their state,
 * and the colour buttons just show it.
 */
#include "studio/graphics/tickerwindow.h"

#include "studio/engine/compositorticker.h"
#include "studio/graphics/titles/tickerdesigns.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// These values are the item data of the position box. They are not stored in the source:
// setFromSource() works them out from the rectangle and writeSource() turns them back into one.
constexpr int kAboveBottom = 0;
constexpr int kOnBottom = 1;
constexpr int kOnTop = 2;

// A push button in a dialog is auto-default, so Enter in the label field could click one, for
// example the on-air button. Switching that off prevents it.
QPushButton *plainButton(const QString &text)
{
    auto *b = new QPushButton(text);
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

} // namespace

TickerWindow::TickerWindow(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("tickerwindow"));
    setWindowTitle(tr("Ticker"));
    resize(980, 560);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The controls sit in a panel of their own instead of directly in the dialog, so the whole
    // page can move to another window and come back through takePageBack().
    m_panel = new QWidget;
    outer->addWidget(m_panel);
    auto *columns = new QHBoxLayout(m_panel);

    auto *left = new QVBoxLayout;
    auto *note = new QLabel(tr("Runs over Program in every scene and through every transition."));
    note->setWordWrap(true);
    note->setTextFormat(Qt::PlainText);
    left->addWidget(note);
    auto *grid = new QGridLayout;
    grid->setSpacing(6);
    m_designs = new QButtonGroup(this);
    m_designs->setExclusive(true);
    const QList<TickerDesign> &designs = tickerDesigns();
    for (int i = 0; i < designs.size(); ++i) {
        auto *b = new QToolButton;
        b->setCheckable(true);
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setIconSize(QSize(228, 40));
        b->setIcon(QIcon(QPixmap::fromImage(tickerDesignPreview(i, tr("NEWS"), tr("Latest news")))));
        b->setText(tr(designs.at(i).name));
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        // The button id is the index in tickerDesigns(). writeSource() stores the checked id as
        // the look's design, so the two must stay equal.
        m_designs->addButton(b, i);
        // Two columns, filled row by row: design 3 lands in row 1, column 1.
        grid->addWidget(b, i / 2, i % 2);
    }
    // idClicked comes from clicks and not from setChecked(), so loading a source does not apply a
    // design over its colours.
    connect(m_designs, &QButtonGroup::idClicked, this, &TickerWindow::applyDesign);
    left->addLayout(grid);
    left->addStretch(1);

    auto *right = new QVBoxLayout;
    m_onAir = plainButton(tr("Put on air"));
    m_onAir->setCheckable(true);
    m_onAir->setFixedHeight(44);
    // clicked, unlike toggled, is not emitted by setChecked(), so showOnAir() can set the button
    // without calling setOnAir() again.
    connect(m_onAir, &QPushButton::clicked, this, &TickerWindow::setOnAir);
    right->addWidget(m_onAir);
    m_placement = plainButton(tr("Move to Screen 3"));
    m_placement->setFixedHeight(32);
    // Asks for the opposite of the current place and changes nothing here. The button text and
    // m_onScreen3 follow when showPlacement() is called.
    connect(m_placement, &QPushButton::clicked, this, [this] { emit placementRequested(!m_onScreen3); });
    right->addWidget(m_placement);
    auto *form = new QFormLayout;
    form->setVerticalSpacing(5);
    m_text = new QPlainTextEdit;
    m_text->setFixedHeight(72);
    m_text->setTabChangesFocus(true);
    // textChanged also fires for text set by code. setText() relies on this to reach
    // writeSource().
    connect(m_text, &QPlainTextEdit::textChanged, this, &TickerWindow::writeSource);
    form->addRow(tr("Text"), m_text);
    m_label = new QLineEdit;
    m_label->setMaxLength(kMaxLabel);
    // textEdited reports typing only, so setText() on the label during loading stays silent.
    connect(m_label, &QLineEdit::textEdited, this, &TickerWindow::writeSource);
    form->addRow(tr("Label"), m_label);
    const QString colorRows[4] = {tr("Background"), tr("Background 2"), tr("Label color"), tr("Text color")};
    for (int i = 0; i < 4; ++i) {
        m_colorButtons[size_t(i)] = plainButton(QString());
        connect(m_colorButtons[size_t(i)], &QPushButton::clicked, this, [this, i] { pickColor(i); });
        form->addRow(colorRows[i], m_colorButtons[size_t(i)]);
    }
    m_position = new QComboBox;
    m_position->addItem(tr("Above the bottom edge"), kAboveBottom);
    m_position->addItem(tr("On the bottom edge"), kOnBottom);
    m_position->addItem(tr("On the top edge"), kOnTop);
    connect(m_position, &QComboBox::activated, this, &TickerWindow::writeSource);
    form->addRow(tr("Position"), m_position);
    m_height = new QDoubleSpinBox;
    m_height->setRange(4, 25);
    m_height->setSingleStep(0.5);
    m_height->setSuffix(QStringLiteral(" %"));
    // The spin boxes and the check box signal changes made by code too, which is why loading needs
    // m_loading.
    connect(m_height, &QDoubleSpinBox::valueChanged, this, &TickerWindow::writeSource);
    form->addRow(tr("Height"), m_height);
    m_textSize = new QDoubleSpinBox;
    m_textSize->setRange(1.5, 15);
    m_textSize->setSingleStep(0.5);
    m_textSize->setSuffix(QStringLiteral(" %"));
    connect(m_textSize, &QDoubleSpinBox::valueChanged, this, &TickerWindow::writeSource);
    form->addRow(tr("Text size"), m_textSize);
    m_speed = new QSpinBox;
    m_speed->setRange(20, 1000);
    m_speed->setSingleStep(20);
    m_speed->setSuffix(tr(" px/s"));
    connect(m_speed, &QSpinBox::valueChanged, this, &TickerWindow::writeSource);
    form->addRow(tr("Speed"), m_speed);
    m_entrance = new QComboBox;
    const QString entrances[6] = {tr("Slide up"), tr("Slide from left"), tr("Slide from right"),
                                  tr("Open from center"), tr("Fade"), tr("Wipe")};
    for (int i = 0; i < 6; ++i)
        m_entrance->addItem(entrances[i], i);
    connect(m_entrance, &QComboBox::activated, this, &TickerWindow::writeSource);
    form->addRow(tr("Entrance"), m_entrance);
    m_effectTime = new QSpinBox;
    m_effectTime->setRange(100, 5000);
    m_effectTime->setSingleStep(100);
    m_effectTime->setSuffix(tr(" ms"));
    connect(m_effectTime, &QSpinBox::valueChanged, this, &TickerWindow::writeSource);
    form->addRow(tr("Effect time"), m_effectTime);
    m_shine = new QCheckBox(tr("Shine"));
    connect(m_shine, &QCheckBox::toggled, this, &TickerWindow::writeSource);
    form->addRow(QString(), m_shine);
    right->addLayout(form);
    right->addStretch(1);
    columns->addLayout(left, 3);
    columns->addLayout(right, 2);

    // Gives the controls and m_source matching values from the start, without emitting
    // tickerChanged().
    setFromSource(Source{});
}

void TickerWindow::setFromSource(const Source &source)
{
    // The whole source is kept, since writeSource() replaces only the rectangle, text, colour,
    // font size and path. Other fields pass through edits unchanged.
    m_source = source;
    m_loading = true;
    const TickerLook look = TickerLook::fromJson(source.path);
    if (QAbstractButton *b = m_designs->button(look.design))
        b->setChecked(true);
    {
        const QSignalBlocker block(m_text);
        m_text->setPlainText(source.text.left(kMaxRunningText));
    }
    m_label->setText(look.label);
    // The first three colours belong to the look, but the text colour is stored in the source
    // itself. writeSource() splits them the same way.
    m_colors = {look.background, look.background2, look.labelColor, source.color};
    refreshColorButtons();
    const QRectF r = source.rect;
    // Recovers the position from the edges, with a small tolerance for rounding. A rectangle from
    // 0.9 to 1.0 is on the bottom, and one from 0.87 to 0.97 is above it. The top test comes
    // first, so a strip touching both edges counts as top.
    const int position = r.top() < 0.01 ? kOnTop : (r.bottom() > 0.995 ? kOnBottom : kAboveBottom);
    m_position->setCurrentIndex(m_position->findData(position));
    // The spin boxes clamp to their ranges. A height of 0.3 shows as 25 %, while m_source keeps
    // 0.3 until the next edit is written.
    m_height->setValue(r.height() * 100);
    m_textSize->setValue(source.fontPct);
    m_speed->setValue(look.speed);
    m_entrance->setCurrentIndex(m_entrance->findData(look.entrance));
    m_effectTime->setValue(look.entranceMs);
    m_shine->setChecked(look.shine);
    showOnAir();
    m_loading = false;
}

// Reads every control back into m_source and announces it once. Any edit rewrites all of these
// fields, so the controls must already hold the loaded source.
void TickerWindow::writeSource()
{
    if (m_loading)
        return;
    TickerLook look;
    look.label = m_label->text().trimmed();
    look.background = m_colors[0];
    look.background2 = m_colors[1];
    look.labelColor = m_colors[2];
    look.speed = m_speed->value();
    // findData() gives -1 for an entrance not in the list, which leaves no current item; that is
    // written as 0.
    look.entrance = m_entrance->currentIndex() >= 0 ? m_entrance->currentData().toInt() : 0;
    look.entranceMs = m_effectTime->value();
    look.shine = m_shine->isChecked();
    // checkedId() is -1 when no design is checked, which becomes design 0.
    look.design = std::max(0, m_designs->checkedId());
    const double h = m_height->value() / 100;
    const int v = m_position->currentData().toInt();
    // The rectangle is in fractions of the frame. At a height of 10 %, h is 0.1 and top is 0 on
    // the top edge, 0.9 on the bottom edge and 0.87 above it, where a 3 % gap stays free.
    const double top = v == kOnTop ? 0 : (v == kOnBottom ? 1 - h : 0.97 - h);
    m_source.rect = QRectF(0, top, 1, h);
    m_source.text = m_text->toPlainText().left(kMaxRunningText);
    m_source.color = m_colors[3];
    m_source.fontPct = m_textSize->value();
    m_source.path = look.toJson();
    emit tickerChanged();
}

// Changes visibility alone, without going through writeSource(), so the loaded look and rectangle
// are not rewritten.
void TickerWindow::setOnAir(bool on)
{
    m_source.visible = on;
    showOnAir();
    emit tickerChanged();
}

void TickerWindow::setText(const QString &text)
{
    m_text->setPlainText(text.left(kMaxRunningText));
}

// Takes colours and shine from the design and leaves text, position, sizes, speed and entrance as
// they are. An index outside the list is ignored.
void TickerWindow::applyDesign(int index)
{
    const QList<TickerDesign> &designs = tickerDesigns();
    if (index < 0 || index >= designs.size())
        return;
    // Without this, the shine box could trigger a write of its own. Now one design change gives
    // one tickerChanged().
    m_loading = true;
    // A click has checked the button already, but a direct call has not, and writeSource() reads
    // the design from the checked button.
    m_designs->button(index)->setChecked(true);
    const TickerDesign &d = designs.at(index);
    m_colors = {d.background, d.background2, d.labelColor, d.textColor};
    m_shine->setChecked(d.shine);
    refreshColorButtons();
    m_loading = false;
    writeSource();
}

void TickerWindow::showPlacement(bool onScreen3)
{
    m_onScreen3 = onScreen3;
    m_placement->setText(onScreen3 ? tr("Back to its own window") : tr("Move to Screen 3"));
}

void TickerWindow::takePageBack()
{
    // Adding the panel to the layout also makes it a child of this window again. The test keeps it
    // from being added twice.
    if (m_panel->parentWidget() != this)
        layout()->addWidget(m_panel);
    // Changing a widget's parent hides it, so it is shown explicitly.
    m_panel->show();
}

void TickerWindow::pickColor(int slot)
{
    const QColor chosen = QColorDialog::getColor(m_colors[size_t(slot)], this, tr("Color"),
                                                 QColorDialog::ShowAlphaChannel);
    // A cancelled dialog returns an invalid colour, and the old one stays.
    if (!chosen.isValid())
        return;
    m_colors[size_t(slot)] = chosen;
    refreshColorButtons();
    writeSource();
}

void TickerWindow::refreshColorButtons()
{
    for (size_t i = 0; i < m_colorButtons.size(); ++i) {
        const QColor &c = m_colors[i];
        // name() leaves out alpha, so a half-transparent colour appears solid on its button. The
        // text turns black on light colours and white on dark ones.
        m_colorButtons[i]->setText(c.name().toUpper());
        m_colorButtons[i]->setStyleSheet(
            QStringLiteral("background-color: %1; color: %2;")
                .arg(c.name(), c.lightness() > 128 ? QStringLiteral("black") : QStringLiteral("white")));
    }
}

void TickerWindow::showOnAir()
{
    const bool on = m_source.visible;
    m_onAir->setChecked(on);
    m_onAir->setText(on ? tr("Take off air") : tr("Put on air"));
    m_onAir->setStyleSheet(on ? QStringLiteral("background-color: #c62828; color: white; font-weight: bold;")
                              : QString());
}
