/*
 * Offers the studio's pictures in a combo box whose item data are the picture keys. Each opening
 * refills the list around the current key.
 */
#include "studio/workspace/picturechoice.h"

#include "studio/sources/sourceids.h"
#include "studio/workspace/workspacestudio.h"

PictureChoice::PictureChoice(WorkspaceStudio *studio, QWidget *parent)
    : QComboBox(parent),
      m_studio(studio)
{
    setMinimumWidth(120);
    setToolTip(tr("The picture measured"));
}

void PictureChoice::fill(const QString &current)
{
    clear();
    addItem(tr("Program"), QStringLiteral("program"));
    addItem(tr("Preview"), QStringLiteral("preview"));
    if (m_studio && m_studio->inputs)
        for (const WorkspaceStudio::Input &input : m_studio->inputs())
            addItem(input.name, input.captureId);
    // An older layout kept a camera by its full address, key and passphrase included.
    const QString wanted = publicCaptureId(current);
    int index = findData(wanted, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // A key without an entry is added under its own text, so the choice survives a missing input.
    if (index < 0) {
        addItem(wanted, wanted);
        index = count() - 1;
    }
    setCurrentIndex(index);
}

void PictureChoice::showPopup()
{
    // key() is read before fill() clears the items.
    fill(key());
    QComboBox::showPopup();
}
