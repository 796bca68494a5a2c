/*
 * Builds the dialog that chooses a programme template and previews it. The list of templates and
 * the spot length both feed one slot, which rewrites the description, the parts and the suggested
 * name from the chosen row. The dialog stores no result of its own: the getters read the widgets,
 * so the caller asks them after the dialog is accepted and while it still exists. The template
 * functions are asked by row number, so the rows must keep the templates' order.
 */
#include "editor/ui/panels/programmetemplatedialog.h"

#include "common/look.h"
#include "editor/graphics/broadcast/programmetemplates.h"
#include "editor/ui/panels/rundownpanel.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <algorithm>

namespace editor {

// A frame rate below 1 is raised to 1 before any template is previewed with it. The widgets are
// made without a parent; the layouts, once set on the dialog, make it their owner.
ProgrammeTemplateDialog::ProgrammeTemplateDialog(int fps, bool rundownHasStories, QWidget *parent)
    : QDialog(parent),
      m_fps(std::max(fps, 1))
{
    setWindowTitle(tr("New programme from a template"));
    resize(760, 460);
    m_list = new QListWidget;
    m_list->setObjectName(QStringLiteral("programmeTemplates"));
    m_list->setMaximumWidth(260);
    // Added in index order and left unsorted, because templateIndex hands the row back as the
    // template's index.
    for (int i = 0; i < programmeTemplateCount(); ++i)
        m_list->addItem(programmeTemplateName(i));
    m_description = new QLabel;
    m_description->setObjectName(QStringLiteral("templateDescription"));
    m_description->setWordWrap(true);
    m_name = new QLineEdit;
    m_name->setObjectName(QStringLiteral("sequenceName"));
    m_name->setPlaceholderText(tr("The sequence's name"));
    m_spotLabel = new QLabel(tr("Spot length"));
    m_spot = new QComboBox;
    m_spot->setObjectName(QStringLiteral("spotLength"));
    // The text shows the length with a seconds mark, and the number itself rides along as item
    // data for spotSeconds.
    for (int seconds : {10, 15, 20, 30, 45, 60, 90})
        m_spot->addItem(QStringLiteral("%1\"").arg(seconds), seconds);
    // Index 3 of the lengths above is 30 seconds; a length inserted before it would change the
    // default.
    m_spot->setCurrentIndex(3);
    auto *form = new QFormLayout;
    form->addRow(tr("Name"), m_name);
    form->addRow(m_spotLabel, m_spot);
    m_parts = new QLabel;
    m_parts->setObjectName(QStringLiteral("templateParts"));
    m_parts->setFont(uiFont(13, 600));
    m_parts->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_parts->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_rundown = new QCheckBox(rundownHasStories ? tr("Replace the rundown with its parts and their planned lengths")
                                                : tr("Put its parts in the rundown, with their planned lengths"));
    m_rundown->setObjectName(QStringLiteral("putInRundown"));
    // Ticked at the start if the rundown is empty; when it has stories, replacing them takes a
    // deliberate tick.
    m_rundown->setChecked(!rundownHasStories);
    auto *right = new QVBoxLayout;
    right->addWidget(m_description);
    right->addLayout(form);
    right->addWidget(m_parts, 1);
    right->addWidget(m_rundown);
    right->addWidget(
        makeStatusLabel(tr("Each part gets a marker and a placeholder on V1 to overwrite with its pictures; "
                           "graphics wait on V2; In and Out mark what goes on air.")));
    auto *columns = new QHBoxLayout;
    columns->addWidget(m_list);
    columns->addLayout(right, 1);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText(tr("Make"));
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(columns, 1);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // A double click makes the programme at once, with the other fields as they stand.
    connect(m_list, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    connect(m_list, &QListWidget::currentRowChanged, this, &ProgrammeTemplateDialog::showTemplate);
    connect(m_spot, &QComboBox::currentIndexChanged, this, &ProgrammeTemplateDialog::showTemplate);
    // Last on purpose: the row goes from none to 0, and with the signal already connected this
    // fills the preview for the first time.
    m_list->setCurrentRow(0);
}

ProgrammeTemplateDialog::~ProgrammeTemplateDialog() = default;

// Runs on a change of template or of spot length; the signals' new index is dropped and both are
// read afresh.
void ProgrammeTemplateDialog::showTemplate()
{
    const int index = templateIndex();
    // The row is -1 while nothing is selected, and the preview then stays as it was.
    if (index < 0)
        return;
    m_description->setText(programmeTemplateDescription(index));
    const bool spot = programmeTemplateIsSpot(index);
    m_spotLabel->setVisible(spot);
    m_spot->setVisible(spot);
    // The spot length is passed for every template, also while its box is hidden.
    m_parts->setText(programmeTemplateLines(index, m_fps, spotSeconds()).join(QLatin1Char('\n')));
    m_name->setPlaceholderText(programmeTemplateName(index));
}

int ProgrammeTemplateDialog::templateIndex() const
{
    return m_list->currentRow();
}

// Empty when nothing but spaces was typed: the template's name shown in the field is a placeholder
// and is not returned.
QString ProgrammeTemplateDialog::sequenceName() const
{
    return m_name->text().trimmed();
}

int ProgrammeTemplateDialog::spotSeconds() const
{
    return m_spot->currentData().toInt();
}

bool ProgrammeTemplateDialog::putInRundown() const
{
    return m_rundown->isChecked();
}

} // namespace editor
