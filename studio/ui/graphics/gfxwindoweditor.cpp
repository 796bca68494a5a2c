// The GFX window's item editor and its sport controls.
#include "studio/ui/graphics/gfxwindow.h"
#include "common/flowlayout.h"

#include "studio/app/database.h"
#include "studio/engine/gfx/gfxcatalogue.h"
#include "studio/ui/graphics/gfxpreview.h"

#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Fills a button with its colour and picks a readable text colour from the HSL lightness, which
// runs from 0 to 255. Up to 140 the text is white, above it black: pure red has lightness 127 and
// gets white, a grey of 200 gets black.
void setColorSwatch(QWidget *widget, const QColor &color)
{
    const QColor text = color.lightness() <= 140 ? QColor(Qt::white) : QColor(Qt::black);
    widget->setStyleSheet(QStringLiteral("background-color: %1; color: %2;").arg(color.name(), text.name()));
}

// Empty pieces are kept, so a piece's position still says which part it is: "a||b" gives "a", ""
// and "b". Spaces around the bars stay in the pieces, and the callers trim them.
QStringList piecesOf(const QString &text)
{
    return text.split(QLatin1Char('|'));
}

// In a QDialog a push button is auto-default unless told otherwise, so Enter pressed in one of the
// text fields would click it.
QPushButton *plainButton(const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setAutoDefault(false);
    return b;
}

} // namespace

// Builds the widgets and wires their signals; loadEditor fills them later. For each field the
// plain line edit holds the whole text, even while hidden, and the part edits and the table are
// only other views of it. The score box and the logo box are created here without a parent and are
// not in the returned form, so they must be placed separately.
QWidget *GfxWindow::buildEditorForm()
{
    auto *form = new QWidget;
    auto *grid = new QGridLayout(form);
    grid->setContentsMargins(0, 0, 0, 0);
    for (int f = 0; f < 3; ++f) {
        m_fieldLabels[size_t(f)] = new QLabel(form);
        // A long field name wraps, so the settings keep their width.
        m_fieldLabels[size_t(f)]->setWordWrap(true);
        grid->addWidget(m_fieldLabels[size_t(f)], f, 0);
        auto *cell = new QWidget(form);
        auto *stack = new QVBoxLayout(cell);
        stack->setContentsMargins(0, 0, 0, 0);

        auto *edit = new QLineEdit(cell);
        edit->setObjectName(QStringLiteral("gfxText%1").arg(f));
        m_fieldEdits[size_t(f)] = edit;
        stack->addWidget(edit);
        // textEdited comes only from the user's typing, not from setText. Code that sets a field
        // itself therefore has to call applyEditor afterwards.
        connect(edit, &QLineEdit::textEdited, this, [this] { applyEditor(); });
        // textChanged also comes from setText, which keeps the parts and the table in step with
        // the line edit. During a commit the text has just come from those widgets, and filling
        // them again would disturb the cell or part being edited.
        connect(edit, &QLineEdit::textChanged, this, [this, f] {
            if (m_committing)
                return;
            fillStructuredEditor(f);
            // The columns of a table in field 1 may be taken from the third text, so a change
            // there lays that table out again.
            if (f == 2 && m_fieldEditors[1].mode == GfxFieldMode::Table)
                fillStructuredEditor(1);
        });

        auto *partsBox = new QWidget(cell);
        auto *partsRow = new QHBoxLayout(partsBox);
        partsRow->setContentsMargins(0, 0, 0, 0);
        for (int i = 0; i < 3; ++i) {
            auto *part = new QLineEdit(partsBox);
            part->setObjectName(QStringLiteral("gfxPart%1_%2").arg(f).arg(i));
            m_partEdits[size_t(f)][size_t(i)] = part;
            partsRow->addWidget(part);
            // Any edit in one part rebuilds the text of the whole field from all its parts.
            connect(part, &QLineEdit::textEdited, this, [this, f] { commitStructuredEditor(f); });
        }
        partsBox->hide();
        m_partsBoxes[size_t(f)] = partsBox;
        stack->addWidget(partsBox);

        auto *tableBox = new QWidget(cell);
        auto *tableLayout = new QVBoxLayout(tableBox);
        tableLayout->setContentsMargins(0, 0, 0, 0);
        tableLayout->setSpacing(4);
        auto *table = new QTableWidget(tableBox);
        table->setObjectName(QStringLiteral("gfxGrid%1").arg(f));
        table->setMinimumHeight(150);
        table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
        table->verticalHeader()->setDefaultSectionSize(26);
        m_tables[size_t(f)] = table;
        tableLayout->addWidget(table);
        // cellChanged is also emitted when code sets an item. Without this check, filling the
        // table would commit it after its first cell, while the other rows are still missing.
        connect(table, &QTableWidget::cellChanged, this, [this, f, table] {
            if (!m_loading && !table->signalsBlocked())
                commitStructuredEditor(f);
        });
        auto *rowButtons = new QHBoxLayout;
        auto *addRow = plainButton(tr("+ Row"), tableBox);
        addRow->setObjectName(QStringLiteral("gfxAddRow%1").arg(f));
        addRow->setToolTip(tr("Add a row at the end of the table"));
        // Nothing is committed here: a blank row adds nothing to the text. It enters the text once
        // one of its cells is filled, through cellChanged.
        connect(addRow, &QPushButton::clicked, this, [table] {
            table->setRowCount(table->rowCount() + 1);
            table->setCurrentCell(table->rowCount() - 1, 0);
        });
        auto *removeRow = plainButton(tr("- Row"), tableBox);
        removeRow->setObjectName(QStringLiteral("gfxRemoveRow%1").arg(f));
        removeRow->setToolTip(tr("Remove the chosen row (or the last one)"));
        connect(removeRow, &QPushButton::clicked, this, [this, f, table] {
            if (table->rowCount() == 0)
                return;
            // currentRow is -1 when no cell is current, and then the last row goes.
            const int row = table->currentRow() >= 0 ? table->currentRow() : table->rowCount() - 1;
            table->removeRow(row);
            // removeRow emits no cellChanged, so the shorter table has to be committed by hand.
            commitStructuredEditor(f);
        });
        rowButtons->addWidget(addRow);
        rowButtons->addWidget(removeRow);
        rowButtons->addStretch();
        tableLayout->addLayout(rowButtons);
        tableBox->hide();
        m_tableBoxes[size_t(f)] = tableBox;
        stack->addWidget(tableBox);
        grid->addWidget(cell, f, 1, 1, 3);
    }

    grid->addWidget(new QLabel(tr("Colours"), form), 3, 0);
    m_accentButton = plainButton(tr("Accent"), form);
    m_accentButton->setObjectName(QStringLiteral("gfxAccent"));
    m_color2Button = plainButton(tr("Second colour"), form);
    m_color2Button->setObjectName(QStringLiteral("gfxColor2"));
    // Beside the colour keys: a shorter word where a language's whole one is too long for the row.
    auto *defaults = plainButton(tr("Default words and colours", "beside the colours"), form);
    defaults->setToolTip(tr("Default words and colours"));
    defaults->setObjectName(QStringLiteral("gfxDefaults"));
    m_defaultsButton = defaults;
    connect(m_accentButton, &QPushButton::clicked, this, [this] { pickColor(false); });
    connect(m_color2Button, &QPushButton::clicked, this, [this] { pickColor(true); });
    // The order matters. applyEditor writes the widgets back into the item, so without loadEditor
    // first the old texts would overwrite the defaults just stored.
    connect(defaults, &QPushButton::clicked, this, [this] {
        storedItem(m_currentType) = GfxItem::defaults(m_currentType);
        loadEditor();
        applyEditor();
    });
    // The colour keys and the movements wrap in the editor's width rather than widen it.
    const auto flowOf = [form](const QList<QWidget *> &widgets) {
        auto *row = new QWidget(form);
        auto *flow = new FlowLayout(row);
        flow->setContentsMargins(0, 0, 0, 0);
        for (QWidget *w : widgets)
            flow->addWidget(w);
        return row;
    };
    grid->addWidget(flowOf({m_accentButton, m_color2Button, defaults}), 3, 1, 1, 3);
    // Said under the form when a text was longer than the graphic keeps.
    m_cutNote = new QLabel(form);
    m_cutNote->setObjectName(QStringLiteral("gfxCutNote"));
    m_cutNote->setWordWrap(true);
    m_cutNote->hide();
    // Grid rows 0 to 2 are the fields, 3 the colours, 4 the stay, 5 the animation and 6 this note,
    // whatever the order in which they are added here.
    grid->addWidget(m_cutNote, 6, 0, 1, 4);

    m_staysLabel = new QLabel(tr("Stays"), form);
    m_staysSpin = new QSpinBox(form);
    m_staysSpin->setObjectName(QStringLiteral("gfxStays"));
    // Whole seconds; applyEditor stores them as milliseconds, so 5 becomes 5000.
    m_staysSpin->setRange(1, 60);
    m_staysSpin->setSuffix(tr(" s"));
    // loadEditor sets this value too, and that must not count as an edit by the user.
    connect(m_staysSpin, &QSpinBox::valueChanged, this, [this] {
        if (!m_loading)
            applyEditor();
    });
    grid->addWidget(m_staysLabel, 4, 0);
    grid->addWidget(m_staysSpin, 4, 1);

    m_animationLabel = new QLabel(tr("Animation"), form);
    m_entranceCombo = new QComboBox(form);
    m_entranceCombo->setObjectName(QStringLiteral("gfxEntrance"));
    m_exitCombo = new QComboBox(form);
    m_exitCombo->setObjectName(QStringLiteral("gfxExit"));
    const QStringList motions = gfxMotionNames();
    // The position in the list is the number stored in the item's entrance and exit, so the two
    // combos must keep the order of gfxMotionNames or stored items would change their movement.
    for (int i = 0; i < motions.size(); ++i) {
        m_entranceCombo->addItem(tr("In: %1").arg(motions[i]), i);
        m_exitCombo->addItem(tr("Out: %1").arg(motions[i]), i);
    }
    m_entranceCombo->setToolTip(tr("How it comes on air. \"Its own\" keeps the movement of the design."));
    m_exitCombo->setToolTip(tr("How it goes off air. \"Its own\" keeps the movement of the design."));
    for (QComboBox *combo : {m_entranceCombo, m_exitCombo}) {
        // The width follows the minimum length set below, not the longest movement name, which
        // could widen the whole form.
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        // Room for "Its own", the movement a design comes with, in the language shown.
        combo->setMinimumContentsLength(std::max(12, int(combo->itemText(0).size())));
    }
    for (QComboBox *combo : {m_entranceCombo, m_exitCombo})
        connect(combo, &QComboBox::currentIndexChanged, this, [this] {
            if (!m_loading)
                applyEditor();
        });
    grid->addWidget(m_animationLabel, 5, 0);
    grid->addWidget(flowOf({m_entranceCombo, m_exitCombo}), 5, 1, 1, 3);
    // The three right-hand columns share the spare width, and the label column takes only what it
    // needs.
    for (int c = 1; c <= 3; ++c)
        grid->setColumnStretch(c, 1);

    m_scoreBox = new QWidget;
    m_scoreBox->setObjectName(QStringLiteral("gfxScoreBox"));
    auto *scores = new QGridLayout(m_scoreBox);
    scores->setContentsMargins(0, 0, 0, 0);
    scores->setSpacing(4);
    // One key of the score box: its grid cell, object name, words and what a click does. Side 0 in
    // the calls below is home and side 1 is away.
    struct ScoreButton
    {
        int row, column;
        const char *name;
        QString text, tip;
        std::function<void()> click;
    };
    const ScoreButton buttons[] = {
        {0, 0, "gfxHomePlus", tr("Home +1"), tr("A point (goal, basket, game point) for the home side"),
         [this] { addScore(0, 1); }},
        {1, 0, "gfxHomeMinus", tr("Home -1"), tr("Takes the last point of the home side back"),
         [this] { addScore(0, -1); }},
        {0, 1, "gfxAwayPlus", tr("Away +1"), tr("A point for the away side"), [this] { addScore(1, 1); }},
        {1, 1, "gfxAwayMinus", tr("Away -1"), tr("Takes the last point of the away side back"),
         [this] { addScore(1, -1); }},
        {0, 2, "gfxClockStart", tr("Clock: start"), tr("The clock on the board runs from the time written in it"),
         [this] { sportClock(int(SportClockAction::Start)); }},
        {1, 2, "gfxClockStop", tr("Clock: stop"), tr("The clock stops and keeps its time"),
         [this] { sportClock(int(SportClockAction::Stop)); }},
        {0, 3, "gfxClockReset", tr("Clock: reset"), tr("The clock goes back to the start of a period"),
         [this] { sportClock(int(SportClockAction::Reset)); }},
    };
    for (const ScoreButton &sb : buttons) {
        auto *b = plainButton(sb.text, m_scoreBox);
        b->setObjectName(QLatin1String(sb.name));
        b->setToolTip(sb.tip);
        b->setFixedHeight(34);
        b->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 14px;"));
        connect(b, &QPushButton::clicked, this, sb.click);
        scores->addWidget(b, sb.row, sb.column);
        // Columns 2 and 3 hold the clock keys. They are kept in a list so that loadEditor can hide
        // them for a board that has a score but no clock.
        if (sb.column >= 2)
            m_clockButtons.append(b);
    }

    m_logoBox = new QWidget;
    m_logoBox->setObjectName(QStringLiteral("gfxLogoBox"));
    auto *logos = new QHBoxLayout(m_logoBox);
    logos->setContentsMargins(0, 0, 0, 0);
    logos->setSpacing(4);
    for (int side = 0; side < 2; ++side) {
        auto *b = plainButton(side == 0 ? tr("Home logo...") : tr("Away logo..."), m_logoBox);
        b->setObjectName(side == 0 ? QStringLiteral("gfxHomeLogo") : QStringLiteral("gfxAwayLogo"));
        b->setToolTip(tr("A picture of the team (PNG with a clear background looks best); it goes on every board of "
                         "this sport"));
        connect(b, &QPushButton::clicked, this, [this, side] {
            const QString path = QFileDialog::getOpenFileName(this, tr("Team logo"), QString(),
                                                              tr("Pictures (*.png *.jpg *.jpeg *.webp *.bmp *.svg)"));
            // A cancelled dialog returns an empty path. Passing it on would replace the team's
            // logo with none, which is what the "No logos" key does on purpose.
            if (!path.isEmpty())
                setSportLogo(side, path);
        });
        logos->addWidget(b);
    }
    auto *noLogos = plainButton(tr("No logos"), m_logoBox);
    noLogos->setObjectName(QStringLiteral("gfxNoLogos"));
    connect(noLogos, &QPushButton::clicked, this, [this] {
        setSportLogo(0, QString());
        setSportLogo(1, QString());
    });
    logos->addWidget(noLogos);
    return form;
}

// The answer depends on the third text as it stands in the line edit now, not as it is stored, so
// columns named there follow the typing. Before the line edit exists an empty text is used.
GfxFieldEditor GfxWindow::fieldEditorOf(int field) const
{
    return gfxFieldEditorOf(m_currentType, field, m_fieldEdits[2] ? m_fieldEdits[2]->text() : QString());
}

// Shows the stored item of the current type in every widget: texts, editor kinds, colours, stay,
// movements and sport controls. Call it after the type changes or after the stored item is
// replaced from outside the editor; an edit goes the other way, through applyEditor.
void GfxWindow::loadEditor()
{
    // While this is set applyEditor returns at once. Otherwise the first widget changed below
    // would write the previous design's remaining values into this item.
    m_loading = true;
    GfxItem &item = storedItem(m_currentType);
    const int type = item.type;
    const int s = gfxSectionOf(type);
    m_titleLabel->setText(gfxTemplateName(type));
    m_cutNote->hide();
    const QString texts[3] = {item.text1, item.text2, item.text3};
    // The third text first: the columns of a field-1 table may come from it.
    if (m_fieldEdits[2]->text() != texts[2])
        m_fieldEdits[2]->setText(texts[2]);
    for (int f = 0; f < 3; ++f) {
        const QString label = gfxFieldLabel(type, f);
        // A field without a label is not used by this design. It gets an empty editor kind, and
        // its label and line edit are hidden.
        const GfxFieldEditor kind = label.isEmpty() ? GfxFieldEditor{} : fieldEditorOf(f);
        m_fieldEditors[size_t(f)] = kind;
        QString shown = label;
        if (kind.mode == GfxFieldMode::Table) {
            shown = kind.separator.isNull() ? tr("Lines") : tr("Table");
        } else if (kind.mode == GfxFieldMode::Parts) {
            // The part of the label before a bracket decides the heading. "Name | Role (short)"
            // gives "Name | Role ", which holds a bar and so becomes "Heading and line under it",
            // while "Title (short)" becomes "Title".
            const QString head = label.section(QLatin1Char('('), 0, 0);
            shown = kind.labels.size() == 3       ? tr("Period and clock")
                : head.contains(QLatin1Char('|')) ? tr("Heading and line under it")
                                                  : head.trimmed();
        }
        m_fieldLabels[size_t(f)]->setText(shown);
        m_fieldLabels[size_t(f)]->setVisible(!label.isEmpty());
        m_fieldEdits[size_t(f)]->setVisible(!label.isEmpty() && kind.mode == GfxFieldMode::Line);
        m_partsBoxes[size_t(f)]->setVisible(kind.mode == GfxFieldMode::Parts);
        m_tableBoxes[size_t(f)]->setVisible(kind.mode == GfxFieldMode::Table);
        // Setting the same text again would still move the cursor to the end and clear the
        // selection and the undo history.
        if (m_fieldEdits[size_t(f)]->text() != texts[f])
            m_fieldEdits[size_t(f)]->setText(texts[f]);
    }
    // textChanged is not emitted when two designs have the same text, yet their editor kinds or
    // labels may differ, so the parts and tables are filled here in any case.
    for (int f = 0; f < 3; ++f)
        fillStructuredEditor(f);
    setColorSwatch(m_accentButton, item.accent);
    setColorSwatch(m_color2Button, item.color2);
    m_color2Button->setVisible(s != 0);
    // Only the designs of sections 1 and 10 show how long they stay.
    const bool stays = s == 1 || s == 10;
    m_staysLabel->setVisible(stays);

    const GfxSportControls sport = gfxSportControls(type);
    m_scoreBox->setVisible(sport.score);
    for (QPushButton *b : std::as_const(m_clockButtons))
        b->setVisible(sport.clock);
    m_logoBox->setVisible(sport.logos);
    const int family = gfxSportFamilyOf(type);
    // A design of another sport moves the sport choice along with it, so its row is not hidden in
    // the list. For a design outside sport the family is negative and the choice stays as it was.
    const bool switched = family >= 0 && family != m_sportFamily;
    if (switched)
        setSportFamily(family);

    m_staysSpin->setVisible(stays && !switched);
    m_staysSpin->setValue(item.durationMs / 1000);
    const bool motions = !gfxIsNextVideoType(type);
    m_animationLabel->setVisible(motions);
    m_entranceCombo->setVisible(motions);
    m_exitCombo->setVisible(motions);
    // A stored number outside the list is held within it: with 8 movements, 12 selects the last
    // one at index 7, and -1 selects index 0.
    m_entranceCombo->setCurrentIndex(std::clamp(item.entrance, 0, m_entranceCombo->count() - 1));
    m_exitCombo->setCurrentIndex(std::clamp(item.exit, 0, m_exitCombo->count() - 1));
    m_preview->setItem(item);
    m_defaultsButton->setEnabled(item != GfxItem::defaults(m_currentType));
    m_loading = false;
    refreshOnAirDisplay();
}

// Spreads the text of the line edit over the parts or the table; commitStructuredEditor is the way
// back. A field edited as a plain line is left alone.
void GfxWindow::fillStructuredEditor(int field)
{
    const GfxFieldEditor &kind = m_fieldEditors[size_t(field)];
    const QStringList pieces = piecesOf(m_fieldEdits[size_t(field)]->text());
    if (kind.mode == GfxFieldMode::Parts) {
        for (int i = 0; i < 3; ++i) {
            QLineEdit *part = m_partEdits[size_t(field)][size_t(i)];
            const QString label = kind.labels.value(i);
            part->setVisible(i < kind.labels.size());
            part->setPlaceholderText(label);
            part->setToolTip(label);
            const QString text = pieces.value(i).trimmed();
            // The parts are connected through textEdited, so setText here starts no commit. An
            // equal text is skipped to leave the cursor where it is.
            if (part->text() != text)
                part->setText(text);
        }
    } else if (kind.mode == GfxFieldMode::Table) {
        QTableWidget *table = m_tables[size_t(field)];
        // Every setItem below would otherwise emit cellChanged and commit a half-filled table over
        // the text being read.
        const QSignalBlocker block(table);
        QStringList labels = kind.labels;
        if (kind.separator.isNull()) {
            labels = {tr("Line")};
        } else if (field == 1) {
            // The third text may have changed since the field was loaded, so the columns are asked
            // for again and remembered for the next commit.
            const GfxFieldEditor now = fieldEditorOf(1);
            if (now.labels != labels) {
                m_fieldEditors[1].labels = now.labels;
                labels = now.labels;
            }
        }
        table->setColumnCount(std::max<qsizetype>(1, labels.size()));
        table->setHorizontalHeaderLabels(labels);
        // Blank pieces make no row: "a | | b" fills two rows.
        QStringList rows;
        for (const QString &piece : pieces)
            if (!piece.trimmed().isEmpty())
                rows.append(piece.trimmed());
        table->setRowCount(int(rows.size()));
        for (int r = 0; r < rows.size(); ++r) {
            // With a comma as separator the piece "A, 1" fills the cells "A" and "1". Without a
            // separator the whole piece is one cell. Columns with no value get an empty item.
            const QStringList cells = kind.separator.isNull() ? QStringList{rows[r]} : rows[r].split(kind.separator);
            for (int c = 0; c < table->columnCount(); ++c)
                table->setItem(r, c, new QTableWidgetItem(cells.value(c).trimmed()));
        }
    }
}

// Joins the parts or the table rows into one text with " | " between them, puts it in the line
// edit and stores it through applyEditor. A field edited as a plain line needs no joining and
// returns early.
void GfxWindow::commitStructuredEditor(int field)
{
    const GfxFieldEditor &kind = m_fieldEditors[size_t(field)];
    QStringList collected;
    if (kind.mode == GfxFieldMode::Parts) {
        for (int i = 0; i < 3 && i < kind.labels.size(); ++i)
            collected.append(m_partEdits[size_t(field)][size_t(i)]->text().trimmed());
        // Only blanks at the end are dropped. One in front or between must stay to hold its place:
        // an empty first part and "12:00" become " | 12:00", which splits back into the same two
        // parts.
        while (!collected.isEmpty() && collected.last().isEmpty())
            collected.removeLast();
    } else if (kind.mode == GfxFieldMode::Table) {
        QTableWidget *table = m_tables[size_t(field)];
        for (int r = 0; r < table->rowCount(); ++r) {
            QStringList cells;
            bool any = false;
            for (int c = 0; c < table->columnCount(); ++c) {
                // A cell that was never filled, as in a freshly added row, has no item and counts
                // as empty.
                const QTableWidgetItem *cell = table->item(r, c);
                cells.append(cell ? cell->text().trimmed() : QString());
                any = any || !cells.last().isEmpty();
            }
            // A row with no text in any cell is left out. In other rows empty cells are kept, so
            // the values stay in their columns: "A", "" and "3" with a comma become "A,,3".
            if (any)
                collected.append(cells.join(kind.separator.isNull() ? QString() : QString(kind.separator)));
        }
    } else {
        return;
    }
    m_committing = true;
    m_fieldEdits[size_t(field)]->setText(collected.join(QStringLiteral(" | ")));
    // Cleared before applyEditor, so that if the text is cut there, the change reaches the parts
    // or the table too.
    m_committing = false;
    applyEditor();
}

// The common end of every edit: it limits the texts, copies the widgets into the stored item, then
// updates preview, icon, pending save and the copy on air. Colours are not read from widgets; they
// must already be in the item.
void GfxWindow::applyEditor()
{
    if (m_loading)
        return;
    GfxItem &item = storedItem(m_currentType);
    // A text longer than the graphic keeps is cut where it is written, and the form says so.
    QStringList cut;
    for (int f = 0; f < 3; ++f) {
        QLineEdit *edit = m_fieldEdits[size_t(f)];
        const QString kept = gfxCapText(item.type, f, edit->text());
        if (kept.size() == edit->text().size())
            continue;
        // This emits textChanged, so the parts or the table also show the shortened text.
        edit->setText(kept);
        const QString label = m_fieldLabels[size_t(f)]->text();
        cut << tr("%1: only the first %2 characters are kept, the rest was cut off.")
                   .arg(label.isEmpty() ? tr("Text %1").arg(f + 1) : label)
                   .arg(kept.size());
    }
    m_cutNote->setText(cut.join(QLatin1Char('\n')));
    m_cutNote->setVisible(!cut.isEmpty());
    // Read after the loop above, so the item gets the texts as they were cut.
    item.text1 = m_fieldEdits[0]->text();
    item.text2 = m_fieldEdits[1]->text();
    item.text3 = m_fieldEdits[2]->text();
    item.durationMs = m_staysSpin->value() * 1000;
    // A combo with nothing chosen has index -1, stored as 0.
    item.entrance = std::max(0, m_entranceCombo->currentIndex());
    item.exit = std::max(0, m_exitCombo->currentIndex());
    setColorSwatch(m_accentButton, item.accent);
    setColorSwatch(m_color2Button, item.color2);
    m_preview->setItem(item);
    m_defaultsButton->setEnabled(item != GfxItem::defaults(m_currentType));
    setIconOf(item.type);
    saveItems();
    // changed() is emitted only when the refresh returns true, so not every edit announces itself.
    if (m_air.refresh(item))
        emit changed();
}

void GfxWindow::pickColor(bool second)
{
    GfxItem &item = storedItem(m_currentType);
    QPushButton *button = second ? m_color2Button : m_accentButton;
    // The dialog opens on the present colour and gives an invalid one when cancelled, which leaves
    // the item untouched.
    const QColor chosen = QColorDialog::getColor(second ? item.color2 : item.accent, this, button->text());
    if (!chosen.isValid())
        return;
    (second ? item.color2 : item.accent) = chosen;
    applyEditor();
}

void GfxWindow::setFieldText(int field, const QString &text)
{
    if (field < 0 || field > 2)
        return;
    // setText emits no textEdited, hence the explicit applyEditor after it.
    m_fieldEdits[size_t(field)]->setText(text);
    applyEditor();
}

// -- sport --

void GfxWindow::setSportFamily(int family)
{
    m_sportFamily = family;
    // Without a database the choice still works but is not stored.
    if (m_database)
        m_database->setSetting(QStringLiteral("gfx/sport"), family);
    QListWidget *sport = m_designLists[8];
    for (int r = 0; r < sport->count(); ++r) {
        const int type = sport->item(r)->data(Qt::UserRole).toInt();
        // Each sport has five boards in a row, so the index divided by 5 is its family: 10 to 14
        // belong to family 2. Rows of other families are hidden, not removed.
        sport->item(r)->setHidden(!(gfxIsExtendedType(type) && gfxExtendedIndex(type) / 5 == family));
    }
    for (QPushButton *b : std::as_const(m_familyButtons))
        b->setChecked(b->property("family").toInt() == family);
}

void GfxWindow::addScore(int side, int delta)
{
    // The board has two sides; another number is refused rather than guessed.
    if (side != 0 && side != 1)
        return;
    const GfxItem &item = storedItem(m_currentType);
    // The new score goes through the line edit, because applyEditor takes the second text from
    // there and would overwrite one written to the item directly.
    m_fieldEdits[1]->setText(gfxAddScore(item.type, item.text2, side, delta));
    applyEditor();
}

void GfxWindow::sportClock(int action)
{
    // The action number is the index here and the clock keys pass int(SportClockAction), so the
    // order must match the values of the enum.
    static constexpr SportClockAction kActions[] = {SportClockAction::Start, SportClockAction::Stop,
                                                    SportClockAction::Reset};
    if (action < 0 || action > 2)
        return;
    GfxItem &item = storedItem(m_currentType);
    gfxSportClock(item, kActions[action], epochNow());
    // gfxSportClock works on the item itself. Its third text has to reach the line edit before
    // applyEditor, which would otherwise put the old clock text back.
    m_fieldEdits[2]->setText(item.text3);
    applyEditor();
}

void GfxWindow::setSportLogo(int side, const QString &path)
{
    // The logos belong to a sport's five boards; with another design shown
    // there is no family to give them to.
    if (!gfxIsSportType(m_currentType))
        return;
    // Integer division finds the first board of the sport: index 13 gives 13 / 5 * 5 = 10, so
    // boards 10 to 14 get the logo.
    const int first = gfxExtendedIndex(m_currentType) / 5 * 5;
    for (int i = first; i < first + 5; ++i) {
        const int t = gfxExtendedType(8, i);
        // storedItem inserts the defaults of a board not stored yet, so boards that were never
        // opened get the logo too.
        GfxItem &item = storedItem(t);
        (side == 0 ? item.homeLogo : item.awayLogo) = path;
        // applyEditor handles only the shown design, so the on-air copy and the icon are updated
        // here for each of the five boards.
        if (m_air.replaceOnAir(item))
            emit changed();
        setIconOf(t);
    }
    // One save request after the loop covers all five boards.
    saveItems();
    m_preview->setItem(storedItem(m_currentType));
}
