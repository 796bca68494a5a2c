/*
 * Keeps the explanation in a dynamic property of the box, so the tip can be rebuilt from the box
 * alone, by the index change connection or by a direct call.
 */
#include "editor/ui/widgets/entrytip.h"

#include <QComboBox>
#include <QVariant>

namespace editor {

namespace {
constexpr char kExplanation[] = "entryTipExplanation";
}

void tipWithEntry(QComboBox *box, const QString &explanation)
{
    box->setProperty(kExplanation, explanation);
    refreshEntryTip(box);
    QObject::connect(box, &QComboBox::currentIndexChanged, box, [box] { refreshEntryTip(box); });
}

void refreshEntryTip(QComboBox *box)
{
    const QString explanation = box->property(kExplanation).toString();
    box->setToolTip(explanation.isEmpty() ? box->currentText()
                                          : box->currentText() + QStringLiteral("\n\n") + explanation);
}

} // namespace editor
